/*
 * Shows one component's prepared texts as a notebook page. insertComponentPage passes the dialog
 * procedure, status line and tab text on for insertion, and the fields are filled when the dialog
 * receives WM_INITDLG. The texts come from shared buffers, so preparePageTexts has to run before
 * each insertion.
 */
#include "component_page.h"

#include "page_insertion.h"
#include "report.h"
#include "report_form.h"

namespace {

struct Field {
    ULONG id;
    USHORT limit;
    const char* text;
};

// In the order the limits and then the texts are set.
using namespace report_form;
// Holds the addresses of the page text buffers, not copies, so one constant table serves every
// page and yields whatever the buffers contain when a page is initialised.
const Field kFields[] = {
    {kFilenameField, kFilenameFieldChars, filenameText},
    {kTypeField, kTypeFieldChars, typeText},
    {kCurrentCsdField, kCurrentCsdFieldChars, currentCsdText},
    {kPriorCsdField, kPriorCsdFieldChars, priorCsdText},
    {kComponentIdField, kComponentIdFieldChars, componentIdText},
    {kVersionField, kVersionFieldChars, versionText},
};

void setTextLimits(HWND page) {
    for (const Field& field : kFields)
        WinSendDlgItemMsg(page, field.id, EM_SETTEXTLIMIT, MPFROMSHORT(field.limit), nullptr);
}

void setPageColours(HWND page) {
    LONG background = CLR_PALEGRAY;
    WinSetPresParam(page, PP_BACKGROUNDCOLORINDEX, sizeof background, &background);
    LONG foreground = CLR_DARKBLUE;
    WinSetPresParam(page, PP_FOREGROUNDCOLORINDEX, sizeof foreground, &foreground);
}

void setFieldTexts(HWND page) {
    for (const Field& field : kFields)
        WinSetDlgItemText(page, field.id, field.text);
}

MRESULT initPage(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2) {
    setTextLimits(page);
    setPageColours(page);
    setFieldTexts(page);
    return WinDefDlgProc(page, msg, mp1, mp2);
}

} // namespace

MRESULT componentPageProc(HWND page, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        return initPage(page, msg, mp1, mp2);
    // Answered here because the default dialog procedure would dismiss the dialog on a command,
    // taking the page out of use.
    case WM_COMMAND:
        return MRFROMLONG(0);
    default:
        return WinDefDlgProc(page, msg, mp1, mp2);
    }
}

ULONG insertComponentPage() {
    insertNotebookPage({kComponentPageDlg, componentPageProc, BKA_LAST, nameText, tabText, true});
    return 0;
}
