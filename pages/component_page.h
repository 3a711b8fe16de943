// The notebook page of one component: template 1001 filled from the page
// texts, with the component's name on the status line and its tab label on
// the tab.
#pragma once

#include "pm.h"

// Inserts the page of the component whose page texts were prepared last,
// behind all pages present, and turns to it. Gives 0.
ULONG insertComponentPage();

MRESULT componentPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2);

// Dialog template and entry fields of the page.
inline constexpr ULONG kComponentPageDlg = 1001;
inline constexpr ULONG kFilenameField = 1002;
inline constexpr ULONG kTypeField = 1011;
inline constexpr ULONG kCurrentCsdField = 1012;
inline constexpr ULONG kPriorCsdField = 1013;
inline constexpr ULONG kComponentIdField = 1014;
inline constexpr ULONG kVersionField = 1015;

// Every major tab measures this once a component page exists.
inline constexpr USHORT kTabWidth = 125;
inline constexpr USHORT kTabHeight = 25;
