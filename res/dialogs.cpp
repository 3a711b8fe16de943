// The four dialog templates: the wait dialog, the component page and the two
// about pages. Positions and sizes are dialog units from the lower-left
// corner of the parent; item 0 is the dialog's frame.
#include "resource_ids.h"
#include "resources.h"

#include <iterator>

namespace {

constexpr USHORT kCodePage = 437;
constexpr USHORT kNoFocus = 0;

// The names are arrays rather than pointers so that sizeof below gives the byte count with the
// terminator: 10 for "8.Tms Rmn", 11 for "10.Tms Rmn".
constexpr char kTmsRmn8[] = "8.Tms Rmn";
constexpr char kTmsRmn10[] = "10.Tms Rmn";
constexpr char kTmsRmn24[] = "24.Tms Rmn";
// A colour parameter holds a pointer to its value, so each colour is an object that lives as long
// as the templates; a bare number has no address to give.
constexpr LONG kBlue = CLR_BLUE;
constexpr LONG kDarkBlue = CLR_DARKBLUE;
constexpr LONG kDarkRed = CLR_DARKRED;
constexpr LONG kNeutral = CLR_NEUTRAL;
constexpr LONG kPaleGray = CLR_PALEGRAY;

constexpr DLGPRESPARAM kFont8{PP_FONTNAMESIZE, sizeof(kTmsRmn8), kTmsRmn8};
constexpr DLGPRESPARAM kFont10{PP_FONTNAMESIZE, sizeof(kTmsRmn10), kTmsRmn10};
constexpr DLGPRESPARAM kFont24{PP_FONTNAMESIZE, sizeof(kTmsRmn24), kTmsRmn24};
constexpr DLGPRESPARAM kPaleGrayBack{PP_BACKGROUNDCOLORINDEX, sizeof(LONG), &kPaleGray};

// Keeps the address of color, not its value. Pass one of the namespace-scope constants above: a
// literal would bind to a temporary, and the constexpr tables would no longer compile.
constexpr DLGPRESPARAM foreground(const LONG& color) {
    return {PP_FOREGROUNDCOLORINDEX, sizeof(LONG), &color};
}

// Takes the item count from the array's type, so adding an item needs no second edit; kWaitItems
// gives 4. The template only points at the items, so the array must have static storage.
template <size_t N> constexpr DLGTEMPLATE dialog(const DLGITEM (&items)[N]) {
    return {kCodePage, kNoFocus, items, ULONG(N)};
}

// ---------------------------------------------------------------------------
// 101: the wait dialog
// ---------------------------------------------------------------------------

constexpr ULONG kWaitText = SS_TEXT | DT_CENTER | WS_GROUP | WS_VISIBLE;

// The items share a centre line near x = 105, the middle of the 209-unit frame: 14 + 182/2 and 64
// + 82/2 both give 105. Since y grows upwards, the command text at 44 stands above "Please wait"
// at 32, and the emblem ends below both at 11 + 16 = 27. The text "#1047" makes the static control
// load the bitmap resource of that number, so it must change together with kProgramEmblem.
constexpr DLGITEM kWaitItems[] = {
    {WC_FRAME, kWaitDlg, 96, 107, 209, 59, FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS, 0,
     "Please wait", nullptr, 0},
    {WC_STATIC, kWaitCommandText, 14, 44, 182, 8, kWaitText, 0,
     "Running the OS/2 SysLevel command.", nullptr, 0},
    {WC_STATIC, kWaitPleaseText, 64, 32, 82, 8, kWaitText, 0, "Please wait . . .", nullptr, 0},
    {WC_STATIC, kWaitEmblem, 95, 11, 21, 16, SS_BITMAP | WS_GROUP | WS_VISIBLE, 0, "#1047", nullptr,
     0},
};

// ---------------------------------------------------------------------------
// 1001: the component page
// ---------------------------------------------------------------------------

constexpr DLGPRESPARAM kPageParams[] = {kPaleGrayBack, kFont10};
// The component page's tables write the number of parameters by hand beside each array: 2 for this
// one and for kPageParams, 1 for kValueParams. A parameter added here takes effect only when that
// number is raised too.
constexpr DLGPRESPARAM kFileNameParams[] = {kPaleGrayBack, foreground(kDarkBlue)};
constexpr DLGPRESPARAM kValueParams[] = {kPaleGrayBack};

constexpr ULONG kLabel = SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE;
// The user can scroll through a name wider than the field but cannot change it, as the field is
// read-only.
constexpr ULONG kFileNameField = ES_LEFT | ES_AUTOSCROLL | ES_MARGIN | ES_READONLY | WS_VISIBLE;
constexpr ULONG kValueField = ES_RIGHT | ES_READONLY | WS_VISIBLE;

// Builds one read-only, right-aligned value field, 10 units high and empty until the page fills
// it. Only the id, position and width differ between fields; the final 1 is the length of
// kValueParams.
constexpr DLGITEM value(USHORT id, SHORT x, SHORT y, SHORT cx) {
    return {WC_ENTRYFIELD, id, x, y, cx, 10, kValueField, 0, "", kValueParams, 1};
}

// Each value field has the same y as its label, for example 57 for the version, so a row moves
// only when both entries change. The file name is the exception: its field lies below its label,
// at 96 against 110. The list order is not the order on screen, where Component Id comes first
// among the values.
constexpr DLGITEM kComponentItems[] = {
    {WC_FRAME, kComponentPageDlg, 0, 0, 175, 138, WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS, 0, "",
     kPageParams, 2},
    {WC_STATIC, kFilenameLabel, 9, 110, 47, 9, kLabel, 0, "Filename:", nullptr, 0},
    {WC_ENTRYFIELD, kFilenameField, 11, 96, 104, 8, kFileNameField, 0, "", kFileNameParams, 2},
    {WC_STATIC, kComponentIdLabel, 9, 74, 61, 9, kLabel, 0, "Component Id:", nullptr, 0},
    {WC_STATIC, kVersionLabel, 9, 57, 61, 9, kLabel, 0, "Version:", nullptr, 0},
    {WC_STATIC, kTypeLabel, 9, 39, 61, 9, kLabel, 0, "Type:", nullptr, 0},
    {WC_STATIC, kCurrentCsdLabel, 9, 22, 61, 9, kLabel, 0, "Current CSD:", nullptr, 0},
    {WC_STATIC, kPriorCsdLabel, 9, 4, 61, 9, kLabel, 0, "Prior CSD:", nullptr, 0},
    value(kTypeField, 64, 39, 50),
    value(kCurrentCsdField, 64, 22, 50),
    value(kPriorCsdField, 64, 4, 50),
    value(kComponentIdField, 64, 74, 52),
    value(kVersionField, 64, 57, 50),
};

// ---------------------------------------------------------------------------
// 1018 and 1020: the about pages
// ---------------------------------------------------------------------------

constexpr ULONG kAboutFrame = WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS;
constexpr ULONG kAboutText = SS_TEXT | DT_CENTER | DT_VCENTER | WS_VISIBLE;
constexpr ULONG kAboutBitmap = SS_BITMAP | WS_VISIBLE;

// Even a single parameter, as in kSmallParams, is kept as an array, because text() reads the count
// from the array's length.
constexpr DLGPRESPARAM kHeadlineParams[] = {kFont24, foreground(kBlue)};
constexpr DLGPRESPARAM kVersionParams[] = {kFont8, foreground(kDarkRed)};
constexpr DLGPRESPARAM kSmallParams[] = {kFont8};
constexpr DLGPRESPARAM kAddressParams[] = {kFont10};
constexpr DLGPRESPARAM kContactParams[] = {kFont8, foreground(kNeutral)};

// Builds one centred line of text for the about pages. N comes from the parameter array, so the
// count cannot fall out of step with it; content and params are kept as pointers and must outlive
// the table.
template <size_t N>
constexpr DLGITEM text(USHORT id, SHORT x, SHORT y, SHORT cx, SHORT cy, PCSZ content,
                       const DLGPRESPARAM (&params)[N]) {
    return {WC_STATIC, id, x, y, cx, cy, kAboutText, 0, content, params, ULONG(N)};
}

// The headline is two items: "Birchgate" at y 96 stands above " Software" at y 80, although it
// comes last in the list. The emblem is bitmap 1048 here, while the wait dialog and the program's
// page use 1047.
constexpr DLGITEM kAboutMakerItems[] = {
    {WC_FRAME, kAboutMakerDlg, 0, 0, 150, 138, kAboutFrame, 0, "", nullptr, 0},
    text(kMakerHeadline2, 0, 80, 129, 17, " Software", kHeadlineParams),
    {WC_STATIC, kAboutEmblem, 54, 65, 21, 16, kAboutBitmap, 0, "#1048", nullptr, 0},
    text(kMakerAddress1, 4, 57, 121, 8, "1 Example Lane", kAddressParams),
    text(kMakerAddress2, 4, 50, 121, 8, "Nowhere, XX 00000", kAddressParams),
    text(kMakerPhone, 4, 43, 121, 8, "Phone: 555-0100 (fictional)", kAddressParams),
    text(kMakerFax, 4, 36, 121, 8, "Fax: 555-0101 (fictional)", kAddressParams),
    text(kMakerMail, 0, 26, 133, 8, "E-mail: birchgate@example.com", kContactParams),
    text(kMakerBbs, 4, 19, 121, 8, "BBS: Birchgate, 555-0199 (fictional)", kContactParams),
    text(kMakerOnline, 4, 12, 121, 8, "Online: ID 00000,000 (fictional)", kContactParams),
    text(kMakerForum, 4, 6, 121, 8, "Forum: Birchgate area on that BBS", kContactParams),
    text(kMakerHeadline1, 0, 96, 129, 14, "Birchgate", kHeadlineParams),
};

// The maker's name and the emblem both carry id 1008, so code that wants to reach either of them
// by id must first give them different numbers.
constexpr DLGITEM kAboutProgramItems[] = {
    {WC_FRAME, kAboutProgramDlg, 0, 0, 150, 138, kAboutFrame, 0, "", nullptr, 0},
    text(kAboutTitle, 0, 94, 123, 17, "Quindle", kHeadlineParams),
    text(kAboutVersion, 51, 53, 34, 15, "version 1.1", kVersionParams),
    text(kAboutRights1, 16, 20, 102, 8, "(C) Copyright Birchgate Software", kSmallParams),
    text(kAboutRights2, 28, 11, 79, 8, "1993. All rights reserved.", kSmallParams),
    {WC_STATIC, kAboutMakerName, 16, 37, 102, 15, kAboutText, 0, "Birchgate Software", nullptr, 0},
    {WC_STATIC, kAboutEmblem, 57, 72, 21, 16, kAboutBitmap, 0, "#1047", nullptr, 0},
};

} // namespace

// constinit makes the compiler refuse an initialiser that would have to run at start-up. The
// templates are therefore complete before the static object in res/registration.cpp hands their
// addresses over, whichever file is initialised first.
constinit const DLGTEMPLATE kWaitDialog = dialog(kWaitItems);
constinit const DLGTEMPLATE kComponentPage = dialog(kComponentItems);
constinit const DLGTEMPLATE kAboutMakerPage = dialog(kAboutMakerItems);
constinit const DLGTEMPLATE kAboutProgramPage = dialog(kAboutProgramItems);
