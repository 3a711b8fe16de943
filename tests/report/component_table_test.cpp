/*
 * Checks two text rules of the report code on their own: how a tab label is derived from a stored
 * name line, and how a text is copied without its last character into limited room. Both are run
 * over tables of cases. The buffers are filled with a marker character beforehand, so bytes that
 * were left over or written too far show up in the comparison.
 */
#include "report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Runs the rule on a single entry and returns the label. The name line is copied unchecked, so a
// new case must fit the entry's field.
std::string tabLabelOf(const std::string& nameLine) {
    Component entry{};
    // With the field full of 'x', a label that is not written or not terminated comes back with
    // trailing 'x' characters instead of passing as empty.
    std::memset(entry.tabLabel, 'x', sizeof entry.tabLabel);
    std::strcpy(entry.nameLine, nameLine.c_str());
    applyTabLabelRule(entry);
    // The bounded length keeps the read inside the field even if the rule left no terminator.
    return std::string(entry.tabLabel, strnlen(entry.tabLabel, sizeof entry.tabLabel));
}

struct TabLabelCase {
    const char* nameLine; // as stored, line end included
    const char* tabLabel;
};

void PrintTo(const TabLabelCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.nameLine);
}

class TabLabelRule : public testing::TestWithParam<TabLabelCase> {};

TEST_P(TabLabelRule, DerivesLabelFromNameLine) {
    EXPECT_EQ(tabLabelOf(GetParam().nameLine), GetParam().tabLabel);
}

// After the last character is dropped, a name of up to 15 characters is the label as it stands. A
// longer one is cut after the first white space among its last 17 characters. "Print Spooler
// Subsystem" ends in the 17 characters "Spooler Subsystem", whose first blank leaves "Subsystem".
// "Network Services" has 16 characters and so becomes "Services", and without any white space in
// that range the label is empty.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, TabLabelRule,
    testing::Values(TabLabelCase{"Base System\n", "Base System"},
                    TabLabelCase{"Network Service\n", "Network Service"},
                    TabLabelCase{"Network Services\n", "Services"},
                    TabLabelCase{"Sixteen Chars XY\n", "Chars XY"},
                    TabLabelCase{"Alpha Beta Gamma Delta\n", "Beta Gamma Delta"},
                    TabLabelCase{"Print Spooler Subsystem\n", "Subsystem"},
                    TabLabelCase{"Alpha Beta Gamma Delta Epsilon Zeta\n", "Epsilon Zeta"},
                    TabLabelCase{"Supercalifragilistic\n", ""},
                    TabLabelCase{"Some Long Product Name \n", "Product Name "},
                    TabLabelCase{"Widget Runtime Support Files\n", "Support Files"}));

// "Network Services" without a line end shows the order of the steps: the dropped character brings
// it down to 15, so it is kept whole and not cut to its last word.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, TabLabelRule,
    testing::Values(TabLabelCase{"\n", ""}, TabLabelCase{"", ""},
                    // A blank 17th from the end counts, one 18th from the end does not.
                    TabLabelCase{"ab abcdefghijklmnop\n", "abcdefghijklmnop"},
                    TabLabelCase{"ab abcdefghijklmnopq\n", ""},
                    TabLabelCase{"Quick\tLook Viewer Tool\n", "Look Viewer Tool"},
                    // Every white-space code from 9 to 13 counts; 8, 14 and 160 do not.
                    TabLabelCase{"Leading\vVertical Tab\n", "Vertical Tab"},
                    TabLabelCase{"Leading\fForm Feed Here\n", "Form Feed Here"},
                    TabLabelCase{"Leading\rCarriage Ret\n", "Carriage Ret"},
                    TabLabelCase{"Leading\nLine Feed Text\n", "Line Feed Text"},
                    TabLabelCase{"Backspace\bNot White\n", "White"},
                    TabLabelCase{"NoBreak\xA0Space\x0EShiftOut\n", ""},
                    // The last character is dropped whether or not it is a line end.
                    TabLabelCase{"Short line", "Short lin"},
                    TabLabelCase{"Network Services", "Network Service"},
                    // White space at the end stays in the tail.
                    TabLabelCase{"Sixteen letters  \n", "letters  "}));

struct WithoutLastCharCase {
    const char* text;
    int destSize;
    const char* expected;
};

void PrintTo(const WithoutLastCharCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text) << " in " << c.destSize;
}

class TextWithoutLastChar : public testing::TestWithParam<WithoutLastCharCase> {};

TEST_P(TextWithoutLastChar, DropsLastCharacterAndFitsDestination) {
    char dest[40];
    // The marker fill lets the loop at the end see any byte written at or after destSize. A new
    // case needs a destSize of at most 40.
    std::memset(dest, '#', sizeof dest);
    textWithoutLastChar(dest, GetParam().text, GetParam().destSize);
    EXPECT_STREQ(dest, GetParam().expected);
    // Nothing is written beyond the room given.
    for (std::size_t i = static_cast<std::size_t>(GetParam().destSize); i < sizeof dest; ++i)
        EXPECT_EQ(dest[i], '#') << "byte " << i;
}

// The room includes the terminator: "abcdef\n" in 4 bytes leaves "abc", and 1 byte holds only the
// terminator. Empty text stays empty, though it has no last character to drop.
INSTANTIATE_TEST_SUITE_P(Cases, TextWithoutLastChar,
                         testing::Values(WithoutLastCharCase{"", 15, ""},
                                         WithoutLastCharCase{"\n", 15, ""},
                                         WithoutLastCharCase{" QX7KB55R2", 15, " QX7KB55R"},
                                         WithoutLastCharCase{" AB12\n", 15, " AB12"},
                                         WithoutLastCharCase{"abcdef\n", 4, "abc"},
                                         WithoutLastCharCase{"abc", 1, ""}));

} // namespace
