// What a screen reader is told: the frame's title, static texts, entry
// fields and the labels that name them.
#include "internal.h"
#include "support.h"

#include <QAccessible>

#include <gtest/gtest.h>

namespace {

QString accessibleText(HWND h, QAccessible::Text kind) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(pm::realisedWidget(h));
    return a ? a->text(kind) : QString("<none>");
}

TEST(Accessibility, TitleStaticTextsAndFieldsAreExposed) {
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU;
    HWND client = NULLHANDLE;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kLogClass, "Quindle", 0, NULLHANDLE, 0,
                                    &client);
    HWND label = WinCreateWindow(client, WC_STATIC, "Version:", SS_TEXT | WS_VISIBLE, 0, 0, 60, 10,
                                 client, HWND_TOP, 1005, nullptr, nullptr);
    HWND field = WinCreateWindow(client, WC_ENTRYFIELD, "6.1.0", ES_READONLY | WS_VISIBLE, 0, 20,
                                 60, 10, client, HWND_TOP, 1015, nullptr, nullptr);
    EXPECT_EQ(accessibleText(frame, QAccessible::Name), "Quindle");
    EXPECT_EQ(accessibleText(label, QAccessible::Name), "Version:");
    EXPECT_EQ(accessibleText(field, QAccessible::Value), "6.1.0");
    // The name has already been asked for once, so this shows that it follows the window text and
    // is not kept from the first answer.
    WinSetWindowText(label, "Type:");
    EXPECT_EQ(accessibleText(label, QAccessible::Name), "Type:");
    WinDestroyWindow(frame);
}

// The fields at the end stand in the reverse order of their labels. Taking the nearest label
// before a field in this list would name 1014 "Version:", so position has to decide: 1014 shares
// height 74 with "Component Id:", 1015 shares 57 with "Version:", and 1002 at 96 lies below
// "Filename:" at 110.
const DLGITEM kLabelled[] = {
    {WC_FRAME, 1001, 0, 0, 175, 138, 0, 0, "", nullptr, 0},
    {WC_STATIC, 1003, 9, 110, 47, 9, SS_TEXT | WS_VISIBLE, 0, "Filename:", nullptr, 0},
    {WC_ENTRYFIELD, 1002, 11, 96, 104, 8, ES_MARGIN | ES_READONLY | WS_VISIBLE, 0, "", nullptr, 0},
    {WC_STATIC, 1004, 9, 74, 61, 9, SS_TEXT | WS_VISIBLE, 0, "Component Id:", nullptr, 0},
    {WC_STATIC, 1005, 9, 57, 61, 9, SS_TEXT | WS_VISIBLE, 0, "Version:", nullptr, 0},
    {WC_ENTRYFIELD, 1015, 64, 57, 50, 10, ES_READONLY | WS_VISIBLE, 0, "", nullptr, 0},
    {WC_ENTRYFIELD, 1014, 64, 74, 52, 10, ES_READONLY | WS_VISIBLE, 0, "", nullptr, 0},
};
// The count of 7 takes in the frame, which is the first item, and must change with the list.
const DLGTEMPLATE kLabelledTemplate{437, 0, kLabelled, 7};
const RESOURCE kLabelledResource[] = {{RT_DIALOG, 9400, &kLabelledTemplate, 0}};

TEST(Accessibility, EntryFieldsAreNamedAfterTheirLabels) {
    PmAddResources(kLabelledResource, 1);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_OBJECT, WinDefDlgProc, NULLHANDLE, 9400, nullptr);
    // The labels name the fields once the dialog's widgets are made.
    pm::realiseTree(*pm::findWindow(dlg));
    const std::pair<ULONG, const char*> table[] = {
        {1002, "Filename:"}, {1014, "Component Id:"}, {1015, "Version:"}};
    // The id is printed on failure, since the three checks share one line.
    for (const auto& [id, name] : table)
        EXPECT_EQ(accessibleText(WinWindowFromID(dlg, id), QAccessible::Name), name) << id;
    WinDestroyWindow(dlg);
}

} // namespace
