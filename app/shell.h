// Program-wide state of the application shell, shared by start-up, the
// client window and the notebook pages.
#pragma once

#include "pm.h"

// Kept by start-up for the whole run.
extern HAB anchorBlock;
// Shown by start-up while the report command runs; destroyed by the client.
extern HWND waitDialog;
// Created by the client; the pages are inserted into it.
extern HWND notebook;

// Serves the wait dialog and the about pages: no command ever dismisses them.
MRESULT plainDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2);
