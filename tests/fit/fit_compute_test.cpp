// The arithmetic of fit-to-font on chosen font measures and child records.
#include "fit_to_font.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The numbers that class names such as #3 carry, which childRatio uses to choose its rule.
constexpr LONG kButton = 3, kStatic = 5, kEntryField = 6, kMle = 10, kComboBox = 2, kListBox = 7;

FontMeasures font(LONG aveCharWidth, LONG lineHeight) {
    FONTMETRICS metrics{};
    metrics.lAveCharWidth = aveCharWidth;
    metrics.lMaxBaselineExt = lineHeight;
    return fontMeasuresOf(metrics);
}

SWP record(LONG x, LONG y, LONG cx, LONG cy) {
    SWP swp{};
    swp.x = x;
    swp.y = y;
    swp.cx = cx;
    swp.cy = cy;
    return swp;
}

// The text length as childRatio expects it, with four characters added as a margin.
USHORT padded(LONG textLength) {
    return USHORT(textLength + 4);
}

// 7 × 16 gives a cell of 112. A width of 65536 + 300 keeps its low sixteen bits, 300, and 300 ×
// 300 = 90000 leaves 24464 as the cell.
TEST(FontMeasures, TakesSixteenBitsAndTheCellModulo65536) {
    FontMeasures f = font(7, 16);
    EXPECT_EQ(f.aveCharWidth, 7);
    EXPECT_EQ(f.lineHeight, 16);
    EXPECT_EQ(f.charCell, 112);

    FontMeasures big = font(0x10000 + 300, 300);
    EXPECT_EQ(big.aveCharWidth, 300);
    EXPECT_EQ(big.charCell, 90000 % 65536);
}

// The number is read as atoi would read it: a blank or sign may lead, reading stops at the first
// other character, and no digits give 0. A number too large stays at the largest 32-bit value.
TEST(ClassNumber, ReadsTheNumberBehindTheHash) {
    struct Case {
        const char* name;
        LONG expected;
    } cases[] = {
        {"#3", 3},  {"#10", 10}, {"#6", 6},   {"MyClass", 0}, {"#", 0},
        {"# 5", 5}, {"#+7", 7},  {"#-3", -3}, {"#5x", 5},     {"#99999999999", INT32_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classNumberOf(c.name, LONG(strlen(c.name))), c.expected) << c.name;
    EXPECT_EQ(classNumberOf("#3", 0), 0) << "a failed query counts as another class";
}

TEST(ClassNumber, StyleIsAskedOnlyOfMultiLineFieldsAndStatics) {
    EXPECT_TRUE(ratioUsesStyle(kMle));
    EXPECT_TRUE(ratioUsesStyle(kStatic));
    for (LONG other : {0, kButton, kEntryField, kComboBox, kListBox, 40})
        EXPECT_FALSE(ratioUsesStyle(other)) << other;
}

// The padded length of 16 times 6 is 96, and 96 / 64 = 1.5.
TEST(ChildRatio, ButtonGetsTheWidthRatio) {
    // Twelve characters in a font six pixels wide on a button 64 wide.
    EXPECT_EQ(childRatio(font(6, 16), record(15, 0, 64, 20), padded(12), kButton, 0), 1.5f);
}

TEST(ChildRatio, ComboBoxAndListBoxGetTheWidthRatio) {
    // 12 padded characters × 6 = 72, and 72 / 48 = 1.5; the height of 100 plays no part.
    for (LONG cls : {kComboBox, kListBox})
        EXPECT_EQ(childRatio(font(6, 16), record(0, 0, 48, 100), padded(8), cls, 0), 1.5f) << cls;
}

// The text needs 14 × 112 = 1568. Over 100 × 16 that is 0.98 for one line; over 100 × 32 it is
// 0.49, divided again by two lines to 0.245.
TEST(ChildRatio, StaticWithoutWordBreakGetsTheAreaRatioByWholeLines) {
    FontMeasures f = font(7, 16);
    EXPECT_EQ(childRatio(f, record(0, 0, 100, 16), padded(10), kStatic, SS_TEXT), 0.98f);
    EXPECT_EQ(childRatio(f, record(0, 0, 100, 32), padded(10), kStatic, SS_TEXT), 0.245f);
    // 47 high still holds two whole lines only.
    EXPECT_EQ(childRatio(f, record(0, 0, 100, 47), padded(10), kStatic, SS_TEXT),
              float(double(float(1568.0 / 4700.0)) / 2.0));
}

// 14 × 7 = 98 over the width of 100; neither the area nor the number of lines comes in.
TEST(ChildRatio, StaticWithWordBreakGetsTheWidthRatio) {
    EXPECT_EQ(
        childRatio(font(7, 16), record(0, 0, 100, 16), padded(10), kStatic, SS_TEXT | DT_WORDBREAK),
        0.98f);
}

// The text needs 104 × 112 = 11648, and 220 / 16 gives 13 whole lines.
TEST(ChildRatio, AreaIsTakenModulo65536) {
    // 300 x 220 = 66000 counts as 464: 11648 / 464 / 13 lines.
    float ratio = childRatio(font(7, 16), record(0, 0, 300, 220), padded(100), kStatic, SS_TEXT);
    EXPECT_NEAR(ratio, 1.931034f, 1e-6f);
    // Pins the rounding as well: the first quotient is cut to single precision before it is
    // divided by the lines in double.
    EXPECT_EQ(ratio, float(double(float(11648.0 / 464.0)) / 13.0));
}

// Without word wrap the field follows the area rule, 1568 / 3200 / 2 = 0.245; with it the width
// rule, 98 / 100. The height of two lines is what sets the two apart.
TEST(ChildRatio, MultiLineFieldFollowsItsWordWrapStyle) {
    FontMeasures f = font(7, 16);
    EXPECT_EQ(childRatio(f, record(0, 0, 100, 32), padded(10), kMle, 0), 0.245f);
    EXPECT_EQ(childRatio(f, record(0, 0, 100, 32), padded(10), kMle, MLS_WORDWRAP), 0.98f);
}

// By the width rule this text would give 204 × 6 / 10 = 122.4, so a result of 1 shows that the
// text is not measured at all.
TEST(ChildRatio, OtherClassesCountOne) {
    FontMeasures f = font(6, 16);
    for (LONG cls : {kEntryField, 0, 40, 1})
        EXPECT_EQ(childRatio(f, record(0, 0, 10, 10), padded(200), cls, 0), 1.0f) << cls;
    EXPECT_EQ(childRatio(f, record(0, 0, 10, 10), padded(200), classNumberOf("MyClass", 7), 0),
              1.0f);
    EXPECT_EQ(childRatio(f, record(0, 0, 10, 10), padded(200), classNumberOf("#6", 2), 0), 1.0f);
}

// 4 × 6 = 24 over a width of 12 gives 2, so even a control without text can ask for widening.
TEST(ChildRatio, EmptyTextStillCountsFourCharacters) {
    EXPECT_EQ(padded(0), 4);
    EXPECT_EQ(childRatio(font(6, 16), record(0, 0, 12, 20), padded(0), kButton, 0), 2.0f);
}

TEST(ChildRatio, ProductsAreFormedInThirtyTwoBits) {
    // 65535 x 300 overflows sixteen bits but not thirty-two.
    EXPECT_EQ(childRatio(font(300, 16), record(0, 0, 65535, 20), USHORT(65535), kButton, 0),
              300.0f);
}

// A divisor can be zero in three ways: no width, no whole line (15 / 16 is 0), or an area that
// wraps to 0, as 2048 × 32 = 65536 and 4096 × 32 = 131072 do. Each must give the neutral ratio 1
// instead of a division by zero.
TEST(ChildRatio, ZeroDivisorsCountOne) {
    FontMeasures f = font(7, 16);
    struct Case {
        const char* what;
        LONG classNumber;
        ULONG style;
        SWP pos;
    } cases[] = {
        {"button without width", kButton, 0, record(5, 0, 0, 20)},
        {"word-wrapping static without width", kStatic, DT_WORDBREAK, record(5, 0, 0, 20)},
        {"static under one line high", kStatic, 0, record(0, 0, 100, 15)},
        {"static without height", kStatic, 0, record(0, 0, 100, 0)},
        {"static whose area is 65536", kStatic, 0, record(0, 0, 2048, 32)},
        {"field whose area is 131072", kMle, 0, record(0, 0, 4096, 32)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(childRatio(f, c.pos, padded(40), c.classNumber, c.style), 1.0f) << c.what;
    EXPECT_EQ(childRatio(font(7, 0), record(0, 0, 100, 32), padded(40), kStatic, 0), 1.0f)
        << "a font without line height";
}

// The running scale starts at 0, so a negative ratio never replaces it, while a first ratio below
// 1 does.
TEST(Scale, KeepsTheLargestRatio) {
    float scale = 0.0f;
    for (float ratio : {0.5f, 1.5f, 1.2f, 0.98f})
        scale = scaleAfter(scale, ratio);
    EXPECT_EQ(scale, 1.5f);
    EXPECT_EQ(scaleAfter(0.0f, -2.0f), 0.0f);
    EXPECT_EQ(scaleAfter(0.0f, 0.25f), 0.25f);
}

// A scale of exactly 1 changes nothing, and 1.0000001f is the next single-precision value above
// it, so the limit is tested as closely as the type allows.
TEST(Scale, WidensOnlyAboveOne) {
    EXPECT_FALSE(widensBy(0.0f));
    EXPECT_FALSE(widensBy(0.98f));
    EXPECT_FALSE(widensBy(1.0f));
    EXPECT_TRUE(widensBy(1.0000001f));
    EXPECT_TRUE(widensBy(1.5f));
}

// 15 × 1.5 = 22.5 becomes 22 and -3 × 1.5 = -4.5 becomes -4, where rounding down would give -5.
// Heights, y positions and window handles must come through unchanged.
TEST(Widen, ScalesXAndWidthTruncatingTowardZero) {
    SWP records[] = {record(15, 7, 64, 20), record(-3, -9, 5, 33)};
    records[0].hwnd = 11;
    records[0].hwndInsertBehind = 3;
    records[1].fl = SWP_SHOW;
    widenRecords(records, 2, 1.5f);

    EXPECT_EQ(records[0].x, 22);
    EXPECT_EQ(records[0].cx, 96);
    EXPECT_EQ(records[1].x, -4);
    EXPECT_EQ(records[1].cx, 7);
    EXPECT_EQ(records[0].y, 7);
    EXPECT_EQ(records[0].cy, 20);
    EXPECT_EQ(records[1].y, -9);
    EXPECT_EQ(records[1].cy, 33);
    EXPECT_EQ(records[0].hwnd, 11u);
    EXPECT_EQ(records[0].hwndInsertBehind, 3u);
    EXPECT_EQ(records[0].fl, SWP_MOVE | SWP_SIZE);
    // The move and size flags are added to those already set, so SWP_SHOW survives.
    EXPECT_EQ(records[1].fl, SWP_SHOW | SWP_MOVE | SWP_SIZE);
}

// The product is formed exactly, without rounding to single precision:
// 10 × 13.1999998 is 131.999998, which single precision rounds to 132.
TEST(Widen, ProductIsFormedWithoutRounding) {
    const float scale = 13.1999998f;
    ASSERT_EQ(10.0f * scale, 132.0f) << "the case rounds in single precision";
    // The negative value is cut toward zero as well, and 5 gives just under 66, which becomes 65.
    const struct { LONG value, widened; } cases[] = {{10, 131}, {-10, -131}, {5, 65}, {1, 13}};
    for (const auto& c : cases) {
        SWP records[] = {record(c.value, 0, c.value, 10)};
        widenRecords(records, 1, scale);
        EXPECT_EQ(records[0].x, c.widened) << c.value;
        EXPECT_EQ(records[0].cx, c.widened) << c.value;
    }
}

// Doubling gives 60000 and -60000, which stop at the ends of the range; cut to sixteen bits they
// would wrap round and change sign.
TEST(Widen, StaysInTheSixteenBitRange) {
    SWP records[] = {record(30000, 0, -30000, 10)};
    widenRecords(records, 1, 2.0f);
    EXPECT_EQ(records[0].x, 32767);
    EXPECT_EQ(records[0].cx, -32768);
}

} // namespace
