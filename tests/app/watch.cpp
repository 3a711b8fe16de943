/*
 * Records in the global watch what reaches the wait dialog and the notebook, through procedures
 * that note a message and then pass it on to the one they replaced. registerWatchedClient starts
 * the chain: the client's WM_CREATE hooks the wait dialog, and its first page notification hooks
 * the notebook. A test may also call watchNotebook directly. The replaced procedures are kept one
 * of each kind, so one notebook and one dialog can be watched at a time.
 */
#include "watch.h"

#include "component_page.h"
#include "shell.h"

Watch watch;

namespace {

PFNWP bookBefore = nullptr;
PFNWP waitBefore = nullptr;
PFNWP clientBefore = nullptr;
HWND watchedBook = NULLHANDLE;
HWND watchedWait = NULLHANDLE;
int newComponentPages = 0;

std::string pointerName() {
    const HPOINTER p = WinQueryPointer(HWND_DESKTOP);
    if (p == WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE))
        return "wait";
    if (p == WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE))
        return "arrow";
    return "other";
}

// Reads the window's own style bit, since WinIsWindowVisible would also depend on its parents.
bool hasOwnVisibleStyle(HWND hwnd) {
    return (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_VISIBLE) != 0;
}

MRESULT bookProc(HWND book, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case BKM_SETPAGEWINDOWHWND:
        if (WinQueryWindowUShort(HWNDFROMMP(mp2), QWS_ID) == kComponentPageDlg)
            ++newComponentPages;
        break;
    case BKM_SETDIMENSIONS:
        watch.tabSizes.push_back(
            {SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), SHORT1FROMMP(mp2), newComponentPages});
        // Starting again from 0 makes the next size message count just the pages that came after
        // this one.
        newComponentPages = 0;
        break;
    case WM_SHOW:
        // WM_SHOW also comes when a window is hidden, with mp1 zero.
        if (LONGFROMMP(mp1))
            watch.moments.push_back("notebook shown, pointer " + pointerName() + ", wait dialog " +
                                    (WinIsWindow(anchorBlock, watchedWait) ? "present" : "gone"));
        break;
    default:
        break;
    }
    return bookBefore(book, msg, mp1, mp2);
}

MRESULT waitProc(HWND dlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_DESTROY)
        watch.moments.push_back(
            "wait dialog destroyed, pointer " + pointerName() + ", notebook " +
            (watchedBook && hasOwnVisibleStyle(watchedBook) ? "shown" : "not shown"));
    return waitBefore(dlg, msg, mp1, mp2);
}

MRESULT clientProc(HWND client, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE)
        watchWaitDialog(waitDialog);
    // Hooks the notebook once. A second time would store bookProc as its own predecessor, and it
    // would then call itself without end.
    if (msg == WM_CONTROL && SHORT2FROMMP(mp1) == BKN_PAGESELECTED && !watchedBook)
        watchNotebook(static_cast<PAGESELECTNOTIFY*>(PVOIDFROMMP(mp2))->hwndBook);
    return clientBefore(client, msg, mp1, mp2);
}

} // namespace

void PrintTo(const TabSizeMessage& m, std::ostream* os) {
    *os << m.cx << " x " << m.cy << " kind " << m.kind << " after " << m.newComponentPages
        << " new component pages";
}

void watchNotebook(HWND book) {
    watch.tabSizes.clear();
    newComponentPages = 0;
    watchedBook = book;
    bookBefore = WinSubclassWindow(book, bookProc);
}

void watchWaitDialog(HWND dlg) {
    watch.moments.clear();
    watchedWait = dlg;
    // Lets the next notebook be hooked at its first notification.
    watchedBook = NULLHANDLE;
    waitBefore = WinSubclassWindow(dlg, waitProc);
}

BOOL registerWatchedClient(HAB hab, PCSZ className, PFNWP proc, ULONG classStyle,
                           ULONG windowWords) {
    clientBefore = proc;
    return WinRegisterClass(hab, className, clientProc, classStyle, windowWords);
}
