// The notebook page of one component: template 1001 filled from the page
// texts, with the component's name on the status line and its tab label on
// the tab.
#pragma once

#include "page_insertion.h"
#include "pm.h"
#include "resource_ids.h"

// Inserts the page of the component whose page texts were prepared last,
// behind all pages present, and turns to it. Gives 0.
ULONG insertComponentPage();

MRESULT componentPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2);
