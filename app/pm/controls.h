// The predefined window classes. Each control's file registers its class,
// window procedure and widget factory; the application calls these once.
#pragma once

#include "pm.h"

namespace pm {

void registerFrameClass();
void registerStaticClass();
void registerEntryFieldClass();
void registerButtonClass();
void registerMleClass();
void registerNotebookClass();

// The frame's procedure, which a dialog's default procedure hands on to.
MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Dialog units in pixels: a quarter of the default dialog font's average
// character width across, an eighth of its height up.
LONG dialogUnitsToPixelsX(LONG units);
LONG dialogUnitsToPixelsY(LONG units);

} // namespace pm
