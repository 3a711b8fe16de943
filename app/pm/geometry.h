// Positions, sizes, z-order and visibility of the records, which the
// widgets follow.
#pragma once

#include "table.h"

namespace pm {

// Moves and sizes the record as fl says (SWP_MOVE, SWP_SIZE), with WM_SIZE
// and WM_MOVE; false when the window went meanwhile.
bool setWindowRect(Window& w, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
// Sizes a frame's client (FID_CLIENT) to what the frame leaves inside.
void fitClientToFrame(Window& frame);
// Takes the rectangle of a widget that someone else moved or sized.
void syncFromWidget(Window& w);
// Sets or clears WS_VISIBLE, with WM_SHOW; a window that comes on the
// screen is realised, and a top-level one is mapped and painted at once.
void showWindow(Window& w, bool show);

} // namespace pm
