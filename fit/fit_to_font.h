// Fit-to-font: widens the direct children of a window so that their texts
// fit in the window's font. The arithmetic is kept apart from the platform
// calls so that it can be run on chosen numbers.
#pragma once

#include "pm.h"

#include <cstddef>

// Widens the children of window by the largest ratio of the room their texts
// need to the room they have; gives 0, or ERROR_NOT_ENOUGH_MEMORY when the
// position records cannot be had.
USHORT fitToFont(HAB hab, HWND window);

// The heap behind the position records; a test may swap in its own.
extern void* (*fitAllocate)(size_t bytes);
extern void (*fitRelease)(void* block);

// The window's font, measured once per call.
struct FontMeasures {
    USHORT aveCharWidth;
    USHORT lineHeight;
    USHORT charCell; // aveCharWidth * lineHeight, modulo 65536
};

FontMeasures fontMeasuresOf(const FONTMETRICS& metrics);

// The number of a predefined class named "#" and its number; 0 for any other
// name or a failed query (length 0).
LONG classNumberOf(const char* className, LONG length);

// Whether the ratio of this class depends on the child's style bits.
bool ratioUsesStyle(LONG classNumber);

// The room the child's text needs over the room it has. A child that would
// divide by zero (no width, a 16-bit area of 0, less than one line) counts 1.0.
float childRatio(const FontMeasures& font, const SWP& pos, USHORT paddedLength, LONG classNumber,
                 ULONG style);

// The scale after a child: the ratio, unless the scale is already greater.
float scaleAfter(float scale, float ratio);

// The children are widened only by a scale above 1.0, so none is narrowed.
bool widensBy(float scale);

// Multiplies x and then cx of each record by scale, truncated toward zero
// into the signed 16-bit range, and marks the records to be moved and sized.
void widenRecords(SWP* records, ULONG count, float scale);
