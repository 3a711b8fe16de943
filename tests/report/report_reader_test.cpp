/*
 * Checks how report text turns into table entries: where each field is cut from its line, how long
 * it may get, how many lines a block takes and in what order entries end up. The text comes from
 * two fixture files or from block(), goes through readReportText(), and comes back as a table with
 * a count. Entries are compared by single fields or as a whole through fieldsOf() and entriesOf().
 * Many expected strings begin with a blank or end with a line end because the reader leaves these
 * in the field.
 */
#include "report.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = QUINDLE_REPORT_FIXTURES;

// The eight fields of an entry, compared and printed as a whole.
struct Fields {
    std::string filename, name, tab, version, id, type, current, prior;
    bool operator==(const Fields&) const = default;
};

Fields fieldsOf(const Component& entry) {
    return {entry.filenameLine, entry.nameLine, entry.tabLabel,   entry.version,
            entry.componentId,  entry.type,     entry.currentCsd, entry.priorCsd};
}

std::vector<Fields> entriesOf(const ReadTable& read) {
    std::vector<Fields> entries;
    for (int slot = 1; slot <= read.count; ++slot)
        entries.push_back(fieldsOf(read.table[slot]));
    return entries;
}

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// Fields. Printing through a vector escapes control characters, which makes a stray line end
// visible.
void PrintTo(const Fields& f, std::ostream* os) {
    *os << testing::PrintToString(std::vector<std::string>{f.filename, f.name, f.tab, f.version,
                                                           f.id, f.type, f.current, f.prior});
}

// Expects text with bare line feeds; a line end that is already CR LF would get a second carriage
// return.
std::string withCrLf(const std::string& text) {
    std::string result;
    for (char c : text) {
        if (c == '\n')
            result += '\r';
        result += c;
    }
    return result;
}

// Both are filled before main() and need kFixtures, which must stay above them: objects in one
// source file are initialized in the order they are written. A fixture that can't be opened gives
// empty text here, not an error.
const std::string kWidget = readFile(kFixtures + "/widget.dat");
const std::string kSample = readFile(kFixtures + "/sample.dat");

const Fields kWidgetEntry{"D:\\TOOLS\\WIDGET.LVL\n",
                          "Widget Runtime Support Files\n",
                          "Support Files",
                          " 7.2",
                          " QX7KB55R2",
                          " 2",
                          " WR_725A\n",
                          " WR_720A\n"};

TEST(ReportReader, WorkedBlock) {
    ReadTable read = readReportText(kWidget);
    ASSERT_EQ(read.count, 1);
    EXPECT_EQ(fieldsOf(read.table[1]), kWidgetEntry);
}

TEST(ReportReader, FillsSlotsFromOneAndOrdersThem) {
    ReadTable read = readReportText(kSample);
    ASSERT_EQ(read.count, 3);
    // The slots follow the tab labels: Network, Operating, Quick. A tab character bounds the label
    // in the first entry but stays inside it in the third.
    std::vector<Fields> expected{
        {"C:\\Caf\xe9\\SYSLEVEL.CAF\n", "Caf\xe9\tNetwork Services\n", "Network Services", " 2.1",
         " CAFE00001", " N", " CF_210\n", " CF_200\n"},
        {"C:\\OS2\\INSTALL\\SYSLEVEL.OS2\n", "IBM OS/2 Base Operating System\n", "Operating System",
         " 4.5", " 5639A6100", " 0C", " XR0C006\n", " XR0C005\n"},
        {"C:\\MPTN\\SYSLEVEL.TRP\n", "TCP/IP Quick\tLook Tools\n", "Quick\tLook Tools", " 6.0",
         " 562274604", "N/A", " UN01234\n", " UN01200\n"}};
    EXPECT_EQ(entriesOf(read), expected);
    EXPECT_EQ(read.table[0].filenameLine[0], '\0') << "slot 0 is never written";
}

TEST(ReportReader, CrLfGivesTheSameEntriesAsLf) {
    std::string report = kSample + kWidget;
    EXPECT_EQ(entriesOf(readReportText(withCrLf(report))), entriesOf(readReportText(report)));
}

TEST(ReportReader, CtrlZAtTheEndIsNotRead) {
    EXPECT_EQ(entriesOf(readReportText(kSample + "\x1a")), entriesOf(readReportText(kSample)));
    EXPECT_EQ(entriesOf(readReportText(withCrLf(kSample) + "\x1a")),
              entriesOf(readReportText(kSample)));
}

TEST(ReportReader, CtrlZElsewhereIsText) {
    // Behind the last separator, a Ctrl-Z line starts another block; its
    // tab label, a lone Ctrl-Z, orders it first.
    ReadTable read = readReportText(kWidget + "\x1a\n");
    ASSERT_EQ(read.count, 2);
    EXPECT_STREQ(read.table[1].filenameLine, "\x1a\n");
    EXPECT_STREQ(read.table[1].tabLabel, "\x1a");

    // The CSD literal is split after \x1a because a hex escape takes in all hex digits that
    // follow, and B is one.
    read = readReportText(block({"F", "Name", "Level 1.0 ID X1",
                                 "Current CSD: A\x1a"
                                 "B",
                                 "Prior CSD: C", ""}));
    ASSERT_EQ(read.count, 1);
    EXPECT_STREQ(read.table[1].currentCsd, " A\x1a"
                                           "B\n");
}

TEST(ReportReader, LineOfHundredCharactersShiftsTheBlock) {
    // With its line end this line has 100 characters. The reader takes the 99 letters as the file
    // name and the leftover line end as the name, so "Name Here" is cut as the version line.
    // "Level 1.0 ID ABC" and "Type 1" then serve as the CSD lines and, having no colon, give empty
    // fields. "Current CSD: C1" passes as the separator, and a second block starts at "Prior CSD:
    // P1".
    std::string longName(99, 'F');
    ReadTable read = readReportText(block({longName, "Name Here", "Level 1.0 ID ABC", "Type 1",
                                           "Current CSD: C1", "Prior CSD: P1", ""}));
    ASSERT_EQ(read.count, 2);
    // Ordering: both tab labels are empty, so the two entries swap.
    std::vector<Fields> expected{{"Prior CSD: P1\n", "\n", "", "\n", "\n", "N/A", "", ""},
                                 {longName, "\n", "", " Her", "Name Here\n", "N/A", "", ""}};
    // The second block has only two lines. Past the end of the text the last line read, here the
    // empty one, serves for the missing lines too, hence the bare line ends in version and
    // component id.
    EXPECT_EQ(entriesOf(read), expected);
}

TEST(ReportReader, ReportEndingInsideABlockStillCounts) {
    ReadTable read = readReportText(
        block({"F.LVL", "Name Line", "Version 1.0 ID X1", "Type A", "Current CSD: CUR"}));
    ASSERT_EQ(read.count, 1);
    // The prior CSD line is missing, so that field is cut once more from the last line read and
    // repeats CUR.
    Fields expected{"F.LVL\n", "Name Line\n", "Name Line", " 1.0",
                    " X1\n",   " A",          " CUR\n",    " CUR\n"};
    EXPECT_EQ(fieldsOf(read.table[1]), expected);
}

TEST(ReportReader, AnEmptyLineBehindTheLastBlockStartsABlock) {
    ReadTable read = readReportText(kWidget + "\n");
    ASSERT_EQ(read.count, 2);
    // The new entry's empty tab label orders it first.
    Fields empty{"\n", "\n", "", "\n", "\n", "N/A", "", ""};
    EXPECT_EQ(entriesOf(read), (std::vector<Fields>{empty, kWidgetEntry}));
}

TEST(ReportReader, BlockWithoutTypeLineHasSixLines) {
    // Six lines with the separator, against seven when there is a type. Skipping a seventh here
    // would swallow the widget's file name, and the second entry would no longer match.
    std::string report =
        block({"A.LVL", "Alpha", "Level 1.0 ID A1", "Current CSD: CA", "Prior CSD: PA", ""}) +
        kWidget;
    ReadTable read = readReportText(report);
    ASSERT_EQ(read.count, 2);
    EXPECT_EQ(fieldsOf(read.table[1]),
              (Fields{"A.LVL\n", "Alpha\n", "Alpha", " 1.0", " A1\n", "N/A", " CA\n", " PA\n"}));
    EXPECT_EQ(fieldsOf(read.table[2]), kWidgetEntry);
}

TEST(ReportReader, TypeIsMatchedByteForByteAnywhereInLineFour) {
    // "ProductType: 3" counts as a type line because Type occurs in it. The value starts at the
    // first blank, so the colon is left out.
    ReadTable read = readReportText(block(
        {"F", "Name", "Level 1 ID A", "ProductType: 3", "Current CSD: C", "Prior CSD: P", ""}));
    ASSERT_EQ(read.count, 1);
    EXPECT_STREQ(read.table[1].type, " 3");
    EXPECT_STREQ(read.table[1].currentCsd, " C\n");

    // In small letters line 4 is the current CSD line and the block shifts.
    read = readReportText(
        block({"F", "Name", "Level 1 ID A", "type: 5", "Current CSD: C", "Prior CSD: P", ""}));
    ASSERT_EQ(read.count, 2);
    // Picks the entry by its file name, so the checks don't depend on the slot that the ordering
    // gives it.
    const Component& entry =
        std::string(read.table[1].filenameLine) == "F\n" ? read.table[1] : read.table[2];
    EXPECT_STREQ(entry.type, "N/A");
    EXPECT_STREQ(entry.currentCsd, " 5\n");
    EXPECT_STREQ(entry.priorCsd, " C\n");
}

struct VersionLineCase {
    const char* line;
    const char* version;
    const char* componentId;
};

void PrintTo(const VersionLineCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.line);
}

class VersionLine : public testing::TestWithParam<VersionLineCase> {};

TEST_P(VersionLine, CutsVersionAndComponentId) {
    ReadTable read = readReportText(
        block({"F", "Name", GetParam().line, "Type 1", "Current CSD: C", "Prior CSD: P", ""}));
    ASSERT_EQ(read.count, 1);
    EXPECT_STREQ(read.table[1].version, GetParam().version);
    EXPECT_STREQ(read.table[1].componentId, GetParam().componentId);
}

// The version is four characters from the first blank, so 7.25 loses its 5; without a blank it
// starts at the line's first character. The component id is up to ten characters from the blank
// behind the first "ID", which may be the end of a word such as XID. In "Lvl 1 ID" no blank
// follows, so the id is cut from the start of the line. AB12 leaves room for the line end,
// QX7KB55R2 does not.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionLine,
    testing::Values(VersionLineCase{"Level 7.25 ID QX7KB55R2", " 7.2", " QX7KB55R2"},
                    VersionLineCase{"Level 7.25 ID AB12", " 7.2", " AB12\n"},
                    VersionLineCase{"V1.0.3", "V1.0", "V1.0.3\n"},
                    VersionLineCase{"Version1.0.3.4.5.6", "Vers", "Version1.0"},
                    VersionLineCase{"Lvl 1 ID", " 1 I", "Lvl 1 ID\n"},
                    VersionLineCase{"Lv 7", " 7\n", "Lv 7\n"},
                    VersionLineCase{"Level 1 XID 12345678901", " 1 X", " 123456789"},
                    VersionLineCase{"Level 1 ID A ID B", " 1 I", " A ID B\n"}));

struct LineFourCase {
    const char* typeLine;
    const char* type;
};

void PrintTo(const LineFourCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.typeLine);
}

class TypeLine : public testing::TestWithParam<LineFourCase> {};

TEST_P(TypeLine, CutsTypeToFit) {
    ReadTable read = readReportText(block(
        {"F", "Name", "Level 1 ID A", GetParam().typeLine, "Current CSD: C", "Prior CSD: P", ""}));
    ASSERT_EQ(read.count, 1);
    EXPECT_STREQ(read.table[1].type, GetParam().type);
    // Reading goes on with the next line whatever the type line holds.
    EXPECT_STREQ(read.table[1].currentCsd, " C\n");
    EXPECT_STREQ(read.table[1].priorCsd, " P\n");
}

// The type runs from the first blank, drops the line end and keeps 14 characters: the blank and 13
// of the 16 digits. Without a blank, as in Type2, it is empty.
INSTANTIATE_TEST_SUITE_P(Cases, TypeLine,
                         testing::Values(LineFourCase{"Type 2", " 2"}, LineFourCase{"Type", ""},
                                         LineFourCase{"Type2", ""},
                                         LineFourCase{"Typed value", " value"},
                                         LineFourCase{"Type 0123456789ABCDEF", " 0123456789ABC"},
                                         LineFourCase{"Type  two  blanks ", "  two  blanks "}));

struct CsdCase {
    std::string line;
    std::string csd;
};

void PrintTo(const CsdCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.line);
}

class CsdLine : public testing::TestWithParam<CsdCase> {};

TEST_P(CsdLine, CutsCurrentAndPriorCsdToFit) {
    ReadTable read = readReportText(
        block({"F", "Name", "Level 1 ID A", "Type 1", GetParam().line, GetParam().line, ""}));
    ASSERT_EQ(read.count, 1);
    EXPECT_EQ(read.table[1].currentCsd, GetParam().csd);
    EXPECT_EQ(read.table[1].priorCsd, GetParam().csd);
}

// The value starts at the first blank behind the first colon, so "CSD:WR 725A" gives " 725A", and
// a line lacking either gives an empty field. It holds up to 34 characters: a blank and 32 letters
// leave room for the line end, a blank and 33 do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, CsdLine,
    testing::Values(CsdCase{"Current CSD: WR_725A", " WR_725A\n"},
                    CsdCase{"Current CSD WR_725A", ""}, CsdCase{"Current CSD:WR_725A", ""},
                    CsdCase{"CSD:WR 725A", " 725A\n"}, CsdCase{"A: B: C", " B: C\n"},
                    CsdCase{"CSD: " + std::string(33, 'x'), " " + std::string(33, 'x')},
                    CsdCase{"CSD: " + std::string(32, 'x'), " " + std::string(32, 'x') + "\n"},
                    CsdCase{"CSD: " + std::string(60, 'y'), " " + std::string(33, 'y')}));

std::string numberedBlocks(int count) {
    std::string report;
    for (int n = 1; n <= count; ++n) {
        // Two digits make text order match number order; unpadded, "Component 10" would sort
        // before "Component 2" and slot and number would no longer agree.
        std::string number = (n < 10 ? "0" : "") + std::to_string(n);
        report += block({"C:\\C" + number + ".LVL", "Component " + number, "Level 1.0 ID " + number,
                         "Type 1", "Current CSD: C" + number, "Prior CSD: P" + number, ""});
    }
    return report;
}

TEST(ReportReader, KeepsTheFirstThirtyThreeBlocks) {
    // Forty blocks are more than the table takes. The surplus must be dropped without displacing
    // earlier entries, so slot n still holds block n.
    ReadTable read = readReportText(numberedBlocks(40));
    ASSERT_EQ(read.count, kMaxComponents);
    for (int slot = 1; slot <= kMaxComponents; ++slot) {
        std::string number = (slot < 10 ? "0" : "") + std::to_string(slot);
        EXPECT_EQ(read.table[slot].tabLabel, "Component " + number);
        EXPECT_EQ(read.table[slot].currentCsd, " C" + number + "\n");
    }
}

TEST(ReportReader, ReadsAFullTable) {
    ReadTable read = readReportText(numberedBlocks(33));
    ASSERT_EQ(read.count, 33);
    EXPECT_STREQ(read.table[33].tabLabel, "Component 33");
}

} // namespace
