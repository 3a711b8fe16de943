#include "about_pages.h"

#include "shell.h"

namespace {

void insertAboutPage(ULONG dlgId, const char* statusLine, const char* tab) {
    HWND page = WinLoadDlg(notebook, notebook, plainDlgProc, NULLHANDLE, dlgId, nullptr);
    MRESULT pageId = WinSendMsg(notebook, BKM_INSERTPAGE, nullptr,
                                MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON, BKA_FIRST));
    WinSendMsg(notebook, BKM_SETPAGEWINDOWHWND, pageId, MPFROMHWND(page));
    WinSendMsg(notebook, BKM_SETSTATUSLINETEXT, pageId, MPFROMP(statusLine));
    WinSendMsg(notebook, BKM_SETTABTEXT, pageId, MPFROMP(tab));
    WinSendMsg(notebook, BKM_TURNTOPAGE, pageId, nullptr);
}

} // namespace

ULONG insertAboutMakerPage() {
    insertAboutPage(kAboutMakerDlg, "About Birchgate Software", "About Birchgate");
    return 0;
}

ULONG insertAboutProgramPage() {
    insertAboutPage(kAboutProgramDlg, "About Quindle", "About Quindle");
    return 0;
}
