/*
 * While the client window handles WM_CREATE, the whole notebook is built in one synchronous pass.
 * The steps share the component table, its count and the current index instead of passing them
 * along, so the report must be read before the component pages are inserted. The notebook is
 * created without WS_VISIBLE and shown last, once its pages are in and the wait dialog is gone.
 */
#include "client.h"

#include "about_pages.h"
#include "component_page.h"
#include "fit_to_font.h"
#include "report.h"
#include "shell.h"

namespace {

constexpr ULONG kNotebookStyle =
    BKS_BACKPAGESBR | BKS_MAJORTABRIGHT | BKS_SPIRALBIND | BKS_STATUSTEXTCENTER;

char notebookFont[] = "8.Tms Rmn";

void setNotebookColour(LONG colour, ULONG kind) {
    WinSendMsg(notebook, BKM_SETNOTEBOOKCOLORS, MPFROMLONG(ULONG(colour)), MPFROMLONG(kind));
}

void createNotebook(HWND client) {
    notebook = WinCreateWindow(client, WC_NOTEBOOK, "Quindle", kNotebookStyle, 0, 0, kNotebookWidth,
                               kNotebookHeight, client, HWND_TOP, kNotebookId, nullptr, nullptr);
    // The size counts the terminating null: nine characters make 10 bytes.
    WinSetPresParam(notebook, PP_FONTNAMESIZE, sizeof notebookFont, notebookFont);
    LONG black = CLR_BLACK;
    WinSetPresParam(notebook, PP_FOREGROUNDCOLORINDEX, sizeof black, &black);
    setNotebookColour(CLR_PALEGRAY, BKA_BACKGROUNDPAGECOLORINDEX);
    setNotebookColour(CLR_PALEGRAY, BKA_BACKGROUNDMAJORCOLORINDEX);
    setNotebookColour(CLR_BLACK, BKA_FOREGROUNDMAJORCOLORINDEX);
}

void insertComponentPages() {
    for (int index = 1; index <= componentCount; ++index) {
        // Set first, as neither call below takes an argument. Counting starts at 1: three
        // components give 1, 2, 3, and none adds no page.
        currentComponentIndex = uint16_t(index);
        preparePageTexts();
        insertComponentPage();
    }
}

void endWaitFeedback() {
    WinDestroyWindow(waitDialog);
    WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
}

MRESULT buildDisplay(HWND client) {
    createNotebook(client);
    fitToFont(anchorBlock, notebook);
    readReport(componentTable, &componentCount);
    insertComponentPages();
    insertAboutMakerPage();
    insertAboutProgramPage();
    endWaitFeedback();
    WinShowWindow(notebook, TRUE);
    // Zero lets the window's creation go on.
    return MRFROMLONG(0);
}

} // namespace

MRESULT clientProc(HWND client, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        return buildDisplay(client);
    case WM_ERASEBACKGROUND:
        return MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(client, msg, mp1, mp2);
    }
}
