/*
 * Loads a dialog and attaches it to a new notebook page, whose id from BKM_INSERTPAGE addresses
 * the later per-page messages.
 */
#include "page_insertion.h"

#include "shell.h"

void insertNotebookPage(const PageInsertion& page) {
    HWND dlg = WinLoadDlg(notebook, notebook, page.dlgProc, NULLHANDLE, page.dlgId, nullptr);
    MRESULT pageId = WinSendMsg(notebook, BKM_INSERTPAGE, nullptr,
                                MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON, page.order));
    WinSendMsg(notebook, BKM_SETPAGEWINDOWHWND, pageId, MPFROMHWND(dlg));
    WinSendMsg(notebook, BKM_SETSTATUSLINETEXT, pageId, MPFROMP(page.statusLine));
    // The size applies to all major tabs, not just this page's, so no page id is passed.
    if (page.setsTabSize)
        WinSendMsg(notebook, BKM_SETDIMENSIONS, MPFROM2SHORT(kTabWidthPixels, kTabHeightPixels),
                   MPFROMSHORT(BKA_MAJORTAB));
    WinSendMsg(notebook, BKM_SETTABTEXT, pageId, MPFROMP(page.tab));
    WinSendMsg(notebook, BKM_TURNTOPAGE, pageId, nullptr);
}
