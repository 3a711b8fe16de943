// The arithmetic of fit-to-font, in the widths the controls were laid out in:
// 16-bit font measures, 32-bit products, single-precision ratios.
#include "fit_to_font.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// Class numbers in the form classNumberOf returns them: the name "#10" gives kMle.
constexpr LONG kMle = 10;
constexpr LONG kStatic = 5;
constexpr LONG kButton = 3;
constexpr LONG kComboBox = 2;
constexpr LONG kListBox = 7;

float widthRatio(const FontMeasures& font, const SWP& pos, USHORT paddedLength) {
    if (pos.cx == 0)
        return 1.0f;
    // Two 16-bit factors fit in 32 bits. For example, 14 padded characters of width 8 need 112,
    // which over a cx of 80 gives 1.4.
    uint32_t needed = uint32_t(paddedLength) * font.aveCharWidth;
    return float(double(needed) / double(pos.cx));
}

float areaRatio(const FontMeasures& font, const SWP& pos, USHORT paddedLength) {
    // The product keeps its low 16 bits, so a child of 256 by 256 has an area of 0 and takes the
    // 1.0 return below.
    auto area = USHORT(uint32_t(pos.cy) * uint32_t(pos.cx));
    LONG lines = font.lineHeight == 0 ? 0 : pos.cy / LONG(font.lineHeight);
    if (area == 0 || lines == 0)
        return 1.0f;
    uint32_t needed = uint32_t(paddedLength) * font.charCell;
    float perArea = float(double(needed) / double(area));
    return float(double(perArea) / double(lines));
}

SHORT scaled(LONG value, float scale) {
    // The scale is a float, so 10 times 1.4f lies just under 14 and becomes 13. The limits are
    // tested before the cast because converting an out-of-range double to SHORT is undefined.
    double product = std::trunc(double(value) * double(scale));
    if (product > SHRT_MAX)
        return SHRT_MAX;
    if (product < SHRT_MIN)
        return SHRT_MIN;
    return SHORT(product);
}

} // namespace

FontMeasures fontMeasuresOf(const FONTMETRICS& metrics) {
    FontMeasures font;
    font.aveCharWidth = USHORT(metrics.lAveCharWidth);
    font.lineHeight = USHORT(metrics.lMaxBaselineExt);
    font.charCell = USHORT(uint32_t(font.aveCharWidth) * font.lineHeight);
    return font;
}

LONG classNumberOf(const char* className, LONG length) {
    // The length is tested first, so the buffer is not read after a failed query.
    if (length == 0 || className[0] != '#')
        return 0;
    // Read like atoi, but without its undefined overflow.
    long number = std::strtol(className + 1, nullptr, 10);
    if (number > INT32_MAX)
        return INT32_MAX;
    if (number < INT32_MIN)
        return INT32_MIN;
    return LONG(number);
}

// Must name the same classes whose cases in childRatio read style, because queryChild passes a
// style of 0 for the others.
bool ratioUsesStyle(LONG classNumber) {
    return classNumber == kMle || classNumber == kStatic;
}

float childRatio(const FontMeasures& font, const SWP& pos, USHORT paddedLength, LONG classNumber,
                 ULONG style) {
    switch (classNumber) {
    case kMle:
        return (style & MLS_WORDWRAP) ? widthRatio(font, pos, paddedLength)
                                      : areaRatio(font, pos, paddedLength);
    case kStatic:
        return (style & DT_WORDBREAK) ? widthRatio(font, pos, paddedLength)
                                      : areaRatio(font, pos, paddedLength);
    case kButton:
    case kComboBox:
    case kListBox:
        return widthRatio(font, pos, paddedLength);
    // A ratio of 1.0 cannot cause widening by itself, since widensBy asks for more than 1.0.
    default:
        return 1.0f;
    }
}

float scaleAfter(float scale, float ratio) {
    return scale > ratio ? scale : ratio;
}

bool widensBy(float scale) {
    return scale > 1.0f;
}

void widenRecords(SWP* records, ULONG count, float scale) {
    for (ULONG i = 0; i < count; ++i) {
        // Position and width grow by the same scale, while y and cy keep their queried values. At
        // 1.5, x 20 and cx 100 become 30 and 150.
        records[i].x = scaled(records[i].x, scale);
        records[i].cx = scaled(records[i].cx, scale);
        records[i].fl |= SWP_MOVE | SWP_SIZE;
    }
}
