// The message queue and the default window procedure: sent messages call
// the window procedure at once; posted ones wait in the queue.
#pragma once

#include "table.h"

namespace pm {

MRESULT sendMsg(HWND hwnd, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr);
void clearQueue();
// Lets the toolkit delete the widgets of destroyed windows.
void flushDeletions();

} // namespace pm
