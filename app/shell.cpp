/*
 * Defines the shared handles, null until assigned, and keeps WM_COMMAND from WinDefDlgProc, which
 * would dismiss the dialog.
 */
#include "shell.h"

HAB anchorBlock = NULLHANDLE;
HWND waitDialog = NULLHANDLE;
HWND notebook = NULLHANDLE;

MRESULT plainDlgProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_COMMAND:
        return MRFROMLONG(0);
    default:
        return WinDefDlgProc(dlg, msg, mp1, mp2);
    }
}
