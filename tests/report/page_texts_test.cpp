/*
 * Checks how one table entry is turned into the texts shown on its page. A test stores an entry in
 * the shared component table, selects its slot and has the page texts filled in. It then takes a
 * copy of these global texts and compares them all at once. The table, the current index and the
 * texts are shared by the tests, so each one writes the slots it uses before it reads them.
 */
#include "report.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct PageTexts {
    std::string filename, name, id, version, current, prior, type, tab;
    bool operator==(const PageTexts&) const = default;
};

void PrintTo(const PageTexts& p, std::ostream* os) {
    *os << testing::PrintToString(std::vector<std::string>{p.filename, p.name, p.id, p.version,
                                                           p.current, p.prior, p.type, p.tab});
}

PageTexts pageTextsNow() {
    // The values are matched to the members by position, so this list and the struct must keep the
    // same order.
    return {filenameText,   nameText,     componentIdText, versionText,
            currentCsdText, priorCsdText, typeText,        tabText};
}

// The version comes before the id here but after it in PageTexts. All of these are strings, so a
// mix-up in a test case would still compile.
struct EntryFields {
    std::string filename, name, version, id, type, current, prior;
};

void store(int slot, const EntryFields& f) {
    Component& c = componentTable[slot];
    std::strcpy(c.filenameLine, f.filename.c_str());
    std::strcpy(c.nameLine, f.name.c_str());
    std::strcpy(c.version, f.version.c_str());
    std::strcpy(c.componentId, f.id.c_str());
    std::strcpy(c.type, f.type.c_str());
    std::strcpy(c.currentCsd, f.current.c_str());
    std::strcpy(c.priorCsd, f.prior.c_str());
    // Has to follow the copies, since the label is derived from the name line just stored.
    applyTabLabelRule(c);
}

PageTexts prepare(int slot) {
    // preparePageTexts takes no argument and finds its entry through this global index, so it must
    // be set first.
    currentComponentIndex = static_cast<uint16_t>(slot);
    preparePageTexts();
    return pageTextsNow();
}

// Taking the array by reference keeps its full size N, so the bytes after the terminator can be
// checked as well. A string comparison would not see them.
template <std::size_t N> bool zeroBehindText(const char (&text)[N]) {
    for (std::size_t i = std::strlen(text); i < N; ++i)
        if (text[i] != '\0')
            return false;
    return true;
}

TEST(PageTexts, WorkedExample) {
    readReportInto(readFile(std::string(QUINDLE_REPORT_FIXTURES) + "/widget.dat"), componentTable,
                   &componentCount);
    ASSERT_EQ(componentCount, 1);
    EXPECT_EQ(prepare(1),
              (PageTexts{"D:\\TOOLS\\WIDGET.LVL", "Widget Runtime Support Files", " QX7KB55R",
                         " 7.2", " WR_725A", " WR_720A", " 2", "Support Files"}));
}

struct PageCase {
    const char* name;
    EntryFields entry;
    PageTexts texts;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << c.name;
}

class PageTextsFrom : public testing::TestWithParam<PageCase> {};

TEST_P(PageTextsFrom, Entry) {
    store(2, GetParam().entry);
    EXPECT_EQ(prepare(2), GetParam().texts);
}

const std::string k99(99, 'n');

// Each row lists the stored fields and then the page texts. File name, name, id and both CSD texts
// lose their last character whatever it is: " AB12\n" becomes " AB12", but " X" becomes a single
// blank. Version and type are copied without that step, so " 7\n" keeps its line end.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageTextsFrom,
    testing::Values(
        // A component id ending in the line end loses only the line end;
        // a version cut short keeps it.
        PageCase{"ShortIdAndVersion",
                 {"F\n", "Name\n", " 7\n", " AB12\n", "N/A", " C\n", " P\n"},
                 {"F", "Name", " AB12", " 7\n", " C", " P", "N/A", "Name"}},
        // Lines cut at 99 characters lose their 99th character instead.
        PageCase{"LinesWithoutLineEnd",
                 {k99, k99, " 1.0", " X", " T", " C", " P"},
                 {k99.substr(0, 98), k99.substr(0, 98), " ", " 1.0", " ", " ", " T", ""}},
        PageCase{"EmptyFields", {"", "", "", "", "", "", ""}, {"", "", "", "", "", "", "", ""}}),
    CaseName());

TEST(PageTexts, EmptiedBeforeEachFill) {
    std::string longText(98, 'L');
    // Slot 1 fills the texts with long values and slot 2 then brings short ones. If the texts were
    // not emptied in between, the ends of the long ones would remain behind the new terminators.
    store(1, {longText + "\n", longText + "\n", " LONGVER", " LONGID9999", " LONGTYPE12345",
              " " + std::string(32, 'C') + "\n", " " + std::string(32, 'P') + "\n"});
    store(2, {"s\n", "s\n", " 1", " i\n", "t", " c\n", " p\n"});
    prepare(1);
    EXPECT_EQ(prepare(2), (PageTexts{"s", "s", " i", " 1", " c", " p", "t", "s"}));
    EXPECT_TRUE(zeroBehindText(filenameText));
    EXPECT_TRUE(zeroBehindText(nameText));
    EXPECT_TRUE(zeroBehindText(componentIdText));
    EXPECT_TRUE(zeroBehindText(versionText));
    EXPECT_TRUE(zeroBehindText(currentCsdText));
    EXPECT_TRUE(zeroBehindText(priorCsdText));
    EXPECT_TRUE(zeroBehindText(typeText));
    EXPECT_TRUE(zeroBehindText(tabText));
}

TEST(PageTexts, StoresTheTabLabelAgain) {
    store(3, {"F\n", "Print Spooler Subsystem\n", " 1", " X\n", " 1", " C\n", " P\n"});
    // The stored label is spoiled after store() has set it, so the right answer can only come from
    // deriving it again. The result must reach the table entry as well as the page text.
    std::strcpy(componentTable[3].tabLabel, "stale");
    EXPECT_EQ(prepare(3).tab, "Subsystem");
    EXPECT_STREQ(componentTable[3].tabLabel, "Subsystem");
}

} // namespace
