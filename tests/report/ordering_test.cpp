/*
 * Checks that the component table is ordered by tab label and that an entry's fields move
 * together. A test table is filled from label and mark pairs, ordered in place, and read back as
 * pairs for comparison. Entries are counted from slot 1, and the slot after the last entry serves
 * as scratch room for exchanges. Several tests therefore put marker texts into the slots around
 * the entries to see exactly which ones are touched.
 */
#include "report.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// An entry known by its tab label and, to tell equal labels apart, by a
// mark in its other fields.
struct Labelled {
    std::string label;
    std::string mark;
};

// Holds a table of its own, so these tests do not depend on the shared component table. All slots
// start zeroed.
struct Table {
    Component slots[kComponentSlots]{};

    // Filling starts at slot 1 and leaves slot 0 empty. The copies are unchecked: the entries must
    // fit the slots, and a mark must fit the shortest of the fields it is written to.
    explicit Table(const std::vector<Labelled>& entries) {
        int slot = 1;
        for (const Labelled& entry : entries) {
            Component& c = slots[slot++];
            std::strcpy(c.tabLabel, entry.label.c_str());
            for (char* field : {c.filenameLine, c.nameLine, c.version, c.componentId, c.type,
                                c.currentCsd, c.priorCsd})
                std::strcpy(field, entry.mark.c_str());
        }
    }

    // Label and mark of each entry, checking that all fields moved together.
    std::vector<Labelled> entries(int count) const {
        std::vector<Labelled> result;
        for (int slot = 1; slot <= count; ++slot) {
            const Component& c = slots[slot];
            // The constructor wrote one mark to all these fields, so a field that differs from the
            // file name line was left behind in an exchange.
            for (const char* field :
                 {c.nameLine, c.version, c.componentId, c.type, c.currentCsd, c.priorCsd})
                EXPECT_STREQ(field, c.filenameLine) << "slot " << slot;
            result.push_back({c.tabLabel, c.filenameLine});
        }
        return result;
    }
};

// Needed for EXPECT_EQ on vectors of pairs. The mark takes part, otherwise swapped entries with
// equal labels would compare as the same.
bool operator==(const Labelled& a, const Labelled& b) {
    return a.label == b.label && a.mark == b.mark;
}

void PrintTo(const Labelled& e, std::ostream* os) {
    *os << e.label << "/" << e.mark;
}

struct OrderCase {
    const char* name;
    std::vector<Labelled> before;
    std::vector<Labelled> after;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class Ordering : public testing::TestWithParam<OrderCase> {};

TEST_P(Ordering, OrdersByTabLabel) {
    Table table(GetParam().before);
    // The count covers the entries only. Slot 0 and the scratch slot are not part of it.
    auto count = static_cast<int16_t>(GetParam().before.size());
    orderComponents(table.slots, count);
    EXPECT_EQ(table.entries(count), GetParam().after);
}

// Equal labels come out in reverse order, so P, Q, R becomes R, Q, P even with other entries
// between them. A stable sort would fail here. Labels are compared byte by byte as unsigned
// values: blank, digits, capitals, small letters, then bytes such as 0xC4 after '~'. A label that
// is the beginning of another comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, Ordering,
    testing::Values(
        OrderCase{
            "EqualPairReversed", {{"Same", "P"}, {"Same", "Q"}}, {{"Same", "Q"}, {"Same", "P"}}},
        OrderCase{"EqualThreeReversed",
                  {{"Same", "P"}, {"Same", "Q"}, {"Same", "R"}},
                  {{"Same", "R"}, {"Same", "Q"}, {"Same", "P"}}},
        OrderCase{"EqualThreeReversedWithOthersBetween",
                  {{"Same", "P"}, {"Beta", "b"}, {"Same", "Q"}, {"Alpha", "a"}, {"Same", "R"}},
                  {{"Alpha", "a"}, {"Beta", "b"}, {"Same", "R"}, {"Same", "Q"}, {"Same", "P"}}},
        OrderCase{"EqualThreeReversedAmongGreaterAndSmaller",
                  {{"S", "P"}, {"Z", "z"}, {"S", "Q"}, {"S", "R"}, {"A", "a"}},
                  {{"A", "a"}, {"S", "R"}, {"S", "Q"}, {"S", "P"}, {"Z", "z"}}},
        OrderCase{"EmptyLabelFirst",
                  {{"Base", "b"}, {"", "e"}, {"Apps", "a"}},
                  {{"", "e"}, {"Apps", "a"}, {"Base", "b"}}},
        OrderCase{"CapitalsBeforeSmall",
                  {{"alpha", "a"}, {"Zeta", "z"}},
                  {{"Zeta", "z"}, {"alpha", "a"}}},
        OrderCase{"BlanksAndDigitsBeforeLetters",
                  {{"A", "a"}, {"9", "9"}, {" x", "b"}},
                  {{" x", "b"}, {"9", "9"}, {"A", "a"}}},
        OrderCase{"HighBytesLast",
                  {{"\xC4nderung", "h"}, {"zebra", "z"}, {"~tilde", "t"}},
                  {{"zebra", "z"}, {"~tilde", "t"}, {"\xC4nderung", "h"}}},
        OrderCase{"PrefixIsSmaller",
                  {{"Network Services", "l"}, {"Network", "s"}},
                  {{"Network", "s"}, {"Network Services", "l"}}},
        OrderCase{"AlreadyAscendingUnchanged",
                  {{"A", "1"}, {"B", "2"}, {"C", "3"}},
                  {{"A", "1"}, {"B", "2"}, {"C", "3"}}}),
    CaseName());

TEST(Ordering, StrictlyAscendingTableIsNeverExchanged) {
    Table table({{"A", "1"}, {"B", "2"}, {"C", "3"}});
    // With three entries slot 4 is the scratch slot, so its text survives only if no exchange took
    // place.
    std::strcpy(table.slots[4].tabLabel, "untouched");
    orderComponents(table.slots, 3);
    EXPECT_STREQ(table.slots[4].tabLabel, "untouched") << "the scratch slot was used";
}

TEST(Ordering, CountOfZeroOrOneTouchesNothing) {
    // The two entries are deliberately out of order, so any sorting done despite a count of 0, 1
    // or -1 would show. The negative count must not be taken for a large one.
    for (int16_t count : {int16_t{0}, int16_t{1}, int16_t{-1}}) {
        Table table({{"Z", "z"}, {"A", "a"}});
        std::strcpy(table.slots[0].tabLabel, "slot0");
        std::strcpy(table.slots[3].tabLabel, "slot3");
        orderComponents(table.slots, count);
        EXPECT_EQ(table.entries(2), (std::vector<Labelled>{{"Z", "z"}, {"A", "a"}}));
        EXPECT_STREQ(table.slots[0].tabLabel, "slot0");
        EXPECT_STREQ(table.slots[2].filenameLine, "a");
        EXPECT_STREQ(table.slots[3].tabLabel, "slot3");
    }
}

TEST(Ordering, ExchangesThroughTheSlotAfterTheLastEntry) {
    Table table({{"B", "b"}, {"A", "a"}});
    std::strcpy(table.slots[0].tabLabel, "slot0");
    std::strcpy(table.slots[4].tabLabel, "slot4");
    orderComponents(table.slots, 2);
    EXPECT_EQ(table.entries(2), (std::vector<Labelled>{{"A", "a"}, {"B", "b"}}));
    // The entry moved out of the way, here A, is copied through slot 3, and that copy stays there
    // afterwards. Code that uses the table must not take the slot after the last entry for empty.
    // Slots 0 and 4 on either side stay as they were.
    EXPECT_STREQ(table.slots[3].tabLabel, "A") << "scratch slot holds the parked entry";
    EXPECT_STREQ(table.slots[3].priorCsd, "a");
    EXPECT_STREQ(table.slots[0].tabLabel, "slot0");
    EXPECT_STREQ(table.slots[4].tabLabel, "slot4");
}

TEST(Ordering, FullTableInReverseOrder) {
    std::vector<Labelled> before, after;
    // Adding 100 gives all numbers three digits, so the order as text is the order as numbers.
    // With plain numbers "10" would come before "2".
    for (int n = 33; n >= 1; --n)
        before.push_back({"Label " + std::to_string(100 + n), std::to_string(n)});
    for (int n = 1; n <= 33; ++n)
        after.push_back({"Label " + std::to_string(100 + n), std::to_string(n)});
    Table table(before);
    orderComponents(table.slots, 33);
    EXPECT_EQ(table.entries(33), after);
}

TEST(Ordering, CountBeyondTheTableOrdersOnlyWhatFits) {
    std::vector<Labelled> before;
    for (int n = 33; n >= 1; --n)
        before.push_back({"L" + std::to_string(100 + n), std::to_string(n)});
    Table table(before);
    // The count is far beyond the table. It has to be limited to the 33 entries, so that slot 1
    // gets the smallest label and slot 33 the largest, just as with the correct count.
    orderComponents(table.slots, 500);
    EXPECT_STREQ(table.slots[1].tabLabel, "L101");
    EXPECT_STREQ(table.slots[33].tabLabel, "L133");
}

} // namespace
