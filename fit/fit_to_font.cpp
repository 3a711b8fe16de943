// Fit-to-font on real windows: measures the font, counts and queries the
// children, and moves them all in one call.
#include "fit_to_font.h"

#include <cstdlib>

// Swap both pointers together: fitToFont hands the block from fitAllocate to fitRelease.
void* (*fitAllocate)(size_t bytes) = std::malloc;
void (*fitRelease)(void* block) = std::free;

namespace {

FontMeasures measureFont(HWND window) {
    // Zeroed so that a query that fills nothing in leaves measures of 0; the ratios are then 0 or
    // 1.0 and nothing is widened.
    FONTMETRICS metrics{};
    HPS ps = WinGetPS(window);
    GpiQueryFontMetrics(ps, sizeof metrics, &metrics);
    WinReleasePS(ps);
    return fontMeasuresOf(metrics);
}

USHORT countChildren(HWND window) {
    USHORT count = 0;
    HENUM henum = WinBeginEnumWindows(window);
    while (WinGetNextWindow(henum) != NULLHANDLE)
        ++count;
    WinEndEnumWindows(henum);
    return count;
}

float queryChild(const FontMeasures& font, HWND child, SWP& record) {
    WinQueryWindowPos(child, &record);
    // Four characters of room are added, so a text of 10 counts as 14.
    auto paddedLength = USHORT(WinQueryWindowTextLength(child) + 4);
    char className[30] = {};
    LONG classNumber =
        classNumberOf(className, WinQueryClassName(child, sizeof className, className));
    ULONG style = ratioUsesStyle(classNumber) ? WinQueryWindowULong(child, QWL_STYLE) : 0;
    return childRatio(font, record, paddedLength, classNumber, style);
}

} // namespace

USHORT fitToFont(HAB hab, HWND window) {
    FontMeasures font = measureFont(window);
    USHORT count = countChildren(window);
    // Leaving here also avoids a request for 0 bytes, whose null result would read as a lack of
    // memory.
    if (count == 0)
        return 0;
    auto* records = static_cast<SWP*>(fitAllocate(count * sizeof(SWP)));
    if (records == nullptr)
        return ERROR_NOT_ENOUGH_MEMORY;

    HENUM henum = WinBeginEnumWindows(window);
    float scale = 0.0f;
    ULONG filled = 0;
    // The children are enumerated a second time, so the bound keeps a newly added child from
    // overrunning the block, and filled counts the records that really hold a position.
    for (HWND child; filled < count && (child = WinGetNextWindow(henum)) != NULLHANDLE; ++filled)
        scale = scaleAfter(scale, queryChild(font, child, records[filled]));

    // The scale is final only after the last child, so no record is widened inside the loop.
    if (widensBy(scale)) {
        widenRecords(records, filled, scale);
        WinSetMultWindowPos(hab, records, filled);
    }
    fitRelease(records);
    WinEndEnumWindows(henum);
    return 0;
}
