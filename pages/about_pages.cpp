#include "about_pages.h"

#include "page_insertion.h"
#include "shell.h"

namespace {

// An about page keeps the size the notebook's major tabs have.
void insertAboutPage(ULONG dlgId, PCSZ statusLine, PCSZ tab) {
    insertNotebookPage({dlgId, plainDlgProc, BKA_FIRST, statusLine, tab, false});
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
