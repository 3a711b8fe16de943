// Dialogs from templates: items in template order, placed in pixels by the
// dialog-unit rule, WM_INITDLG once all items exist, Enter and Escape turned
// into commands, and a top-level dialog really drawn when shown.
#include "internal.h"
#include "support.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The parameter tables below hold the addresses of these values, so they are kept at namespace
// scope and live as long as the templates.
constexpr LONG kDarkBlue = CLR_DARKBLUE;
constexpr char kTmsRmn10[] = "10.Tms Rmn";
// Sets a colour and no font, so the field that uses it takes its font from the frame.
const DLGPRESPARAM kFieldParams[] = {{PP_FOREGROUNDCOLORINDEX, sizeof kDarkBlue, &kDarkBlue}};
// Belongs to the page's frame; its items show the font by inheriting it. The size, 11 bytes,
// includes the terminating null.
const DLGPRESPARAM kPageParams[] = {{PP_FONTNAMESIZE, sizeof kTmsRmn10, kTmsRmn10}};

// The frame is not WS_VISIBLE, so loading leaves the dialog hidden until a test shows it. The
// lower text covers units 32 to 40 and the upper 44 to 52; the drawing test relies on the empty
// strip of 4 units between them.
const DLGITEM kWaitItems[] = {
    {WC_FRAME, 101, 96, 107, 209, 59, FS_DLGBORDER | WS_CLIPSIBLINGS | WS_SAVEBITS, 0,
     "Please wait", nullptr, 0},
    {WC_STATIC, 101, 14, 44, 182, 8, SS_TEXT | DT_CENTER | WS_GROUP | WS_VISIBLE, 0,
     "Running the OS/2 SysLevel command.", nullptr, 0},
    {WC_STATIC, 102, 64, 32, 82, 8, SS_TEXT | DT_CENTER | WS_GROUP | WS_VISIBLE, 0,
     "Please wait . . .", nullptr, 0},
};
// As in the other templates here, the count includes the frame.
const DLGTEMPLATE kWait{437, 0, kWaitItems, 3};

// This frame is WS_VISIBLE, so the key tests find the dialog shown as soon as it is loaded. The
// items are not in order of their ids, which lets the z-order check tell template order from id
// order.
const DLGITEM kPageItems[] = {
    {WC_FRAME, 1001, 0, 0, 175, 138, WS_VISIBLE | WS_CLIPSIBLINGS | WS_SAVEBITS, 0, "", kPageParams,
     1},
    {WC_STATIC, 1003, 9, 110, 47, 9, SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE, 0,
     "Filename:", nullptr, 0},
    {WC_ENTRYFIELD, 1002, 11, 96, 104, 8,
     ES_LEFT | ES_AUTOSCROLL | ES_MARGIN | ES_READONLY | WS_VISIBLE, 0, "", kFieldParams, 1},
    {WC_STATIC, 1004, 9, 74, 61, 9, SS_TEXT | DT_LEFT | DT_VCENTER | WS_VISIBLE, 0,
     "Component Id:", nullptr, 0},
};
const DLGTEMPLATE kPage{437, 0, kPageItems, 4};

// Three read-only fields; only the first and the last are tab stops.
const DLGITEM kStopItems[] = {
    {WC_FRAME, 1101, 0, 0, 175, 80, WS_VISIBLE, 0, "", nullptr, 0},
    {WC_ENTRYFIELD, 1102, 10, 60, 100, 8, ES_READONLY | WS_TABSTOP | WS_VISIBLE, 0, "first",
     nullptr, 0},
    {WC_ENTRYFIELD, 1103, 10, 40, 100, 8, ES_READONLY | WS_VISIBLE, 0, "second", nullptr, 0},
    {WC_ENTRYFIELD, 1104, 10, 20, 100, 8, ES_READONLY | WS_TABSTOP | WS_VISIBLE, 0, "third",
     nullptr, 0},
};
const DLGTEMPLATE kStops{437, 0, kStopItems, 4};

// Two groups: the first of three fields and a label, the second of one field.
constexpr ULONG kField = ES_READONLY | WS_VISIBLE;
// A group runs from an item with WS_GROUP up to the next one that has it: here 1202 to 1205, then
// 1206 alone. The label 1203 sits inside the first group so that the arrows have something to step
// over.
const DLGITEM kGroupItems[] = {
    {WC_FRAME, 1201, 0, 0, 175, 100, WS_VISIBLE, 0, "", nullptr, 0},
    {WC_ENTRYFIELD, 1202, 10, 80, 100, 8, kField | WS_GROUP | WS_TABSTOP, 0, "a", nullptr, 0},
    {WC_STATIC, 1203, 10, 70, 100, 8, SS_TEXT | WS_VISIBLE, 0, "label", nullptr, 0},
    {WC_ENTRYFIELD, 1204, 10, 60, 100, 8, kField, 0, "b", nullptr, 0},
    {WC_ENTRYFIELD, 1205, 10, 40, 100, 8, kField, 0, "c", nullptr, 0},
    {WC_ENTRYFIELD, 1206, 10, 20, 100, 8, kField | WS_GROUP | WS_TABSTOP, 0, "d", nullptr, 0},
};
const DLGTEMPLATE kGroups{437, 0, kGroupItems, 6};

const RESOURCE kResources[] = {
    {RT_DIALOG, 9101, &kWait, sizeof kWait},
    {RT_DIALOG, 9001, &kPage, sizeof kPage},
    {RT_DIALOG, 9002, &kStops, sizeof kStops},
    {RT_DIALOG, 9003, &kGroups, sizeof kGroups},
};

// Adds the four templates during static initialisation, before a test can load one.
struct Registered {
    Registered() { PmAddResources(kResources, 4); }
} registered;

// Written by dialogProc on WM_INITDLG, in the page template's order. It outlives the dialog, so a
// test that reads it clears it before loading.
std::vector<HWND> itemsAtInit;
// When true, dialogProc keeps WM_COMMAND to itself and the dialog stays up; when false, the
// default procedure gets it and dismisses the dialog. The fixture sets it back to true before each
// test.
bool swallowCommands = true;

// The procedure of the dialogs in these tests. It logs a message before acting on it, so the log
// also holds commands that are then swallowed.
MRESULT dialogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    messageLog.push_back({hwnd, msg, mp1, mp2});
    switch (msg) {
    case WM_INITDLG:
        // Looking the items up at this moment is the test that they exist: an item not yet made
        // would leave a NULLHANDLE in the list.
        itemsAtInit = {WinWindowFromID(hwnd, 1003), WinWindowFromID(hwnd, 1002),
                       WinWindowFromID(hwnd, 1004)};
        // The limit is set before the text, whose 12 characters are well within 125.
        WinSendDlgItemMsg(hwnd, 1002, EM_SETTEXTLIMIT, MPFROMSHORT(125), nullptr);
        WinSetDlgItemText(hwnd, 1002, "SYSLEVEL.OS2");
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_COMMAND:
        if (swallowCommands)
            return nullptr;
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// A unit across is a quarter of the average character width. Multiplying before dividing keeps the
// fraction: 175 units at 6 pixels give 1050 / 4 = 262, whereas 6 / 4 first would make it 175.
LONG unitsX(LONG units) {
    return units * QFontMetrics(pm::defaultDialogFont()).averageCharWidth() / 4;
}
// A unit up is an eighth of the font's height: 110 units at 16 pixels give 220.
LONG unitsY(LONG units) {
    return units * QFontMetrics(pm::defaultDialogFont()).height() / 8;
}

// The command ids the dialog got, in order and with repeats, so a comparison also shows a key that
// was turned into two commands.
std::vector<USHORT> commandsTo(HWND dlg) {
    std::vector<USHORT> out;
    for (const auto& m : messageLog) {
        if (m.hwnd == dlg && m.msg == WM_COMMAND)
            out.push_back(SHORT1FROMMP(m.mp1));
    }
    return out;
}

// Each test starts with an empty log, swallowed commands and a hidden parent window for dialogs
// that are loaded as children. Dialogs loaded on the desktop are not under that parent, and their
// tests destroy them.
class Dialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        messageLog.clear();
        swallowCommands = true;
        parent = WinCreateWindow(HWND_DESKTOP, kLogClass, "", 0, 0, 0, 400, 400, NULLHANDLE,
                                 HWND_TOP, 1, nullptr, nullptr);
    }
    void TearDown() override {
        WinDestroyWindow(parent);
        // Takes out what is still queued after the parent is gone, so it does not turn up in the
        // next test.
        drainQueue();
    }
    HWND parent = NULLHANDLE;
};

// The default font, 8-point Helv, is Nimbus Sans at 11 pixels: 6 pixels
// its average character and 16 its height, so a unit is 1.5 pixels across
// and 2 up, truncated toward zero.
TEST(DialogUnits, MeasuredFromTheDefaultFont) {
    const QFontMetrics m(pm::defaultDialogFont());
    // These two checks end the test at once if another font is in use, since the pixel numbers
    // below hold for this one alone.
    ASSERT_TRUE(QFontInfo(pm::defaultDialogFont()).family().startsWith("Nimbus Sans"));
    ASSERT_EQ((std::vector<int>{m.averageCharWidth(), m.height()}), (std::vector<int>{6, 16}));
    // The odd values show the truncation: 3 units across are 4.5 pixels and give 4, 209 are 313.5
    // and give 313. With -3 the result is -4, where rounding down would give -5.
    const struct {
        LONG units, x, y;
    } cases[] = {{0, 0, 0}, {1, 1, 2}, {3, 4, 6}, {175, 262, 350}, {209, 313, 418}, {-3, -4, -6}};
    for (const auto& c : cases) {
        EXPECT_EQ(pm::dialogUnitsToPixelsX(c.units), c.x) << c.units;
        EXPECT_EQ(pm::dialogUnitsToPixelsY(c.units), c.y) << c.units;
    }
}

TEST_F(Dialogs, ItemsArePlacedInPixelsByTheDialogUnitRule) {
    HWND dlg = WinLoadDlg(parent, parent, dialogProc, NULLHANDLE, 9001, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    struct {
        ULONG id;
        LONG x, y, cx, cy;
    } expected[] = {{1003, 9, 110, 47, 9}, {1002, 11, 96, 104, 8}, {1004, 9, 74, 61, 9}};
    // The bordered field grows around its text area by its own font's margin.
    const QFontMetrics fieldFont(pm::fontFromName("10.Tms Rmn"));
    for (const auto& e : expected) {
        // Half a character is added on the left and right and a quarter of the height above and
        // below. The corner moves out by one margin and the size grows by two, so the text area
        // stays where the template puts it. The font is the one inherited from the frame, not the
        // default font behind the units.
        const LONG across = e.id == 1002 ? fieldFont.averageCharWidth() / 2 : 0;
        const LONG up = e.id == 1002 ? fieldFont.height() / 4 : 0;
        SWP swp;
        ASSERT_TRUE(WinQueryWindowPos(WinWindowFromID(dlg, e.id), &swp));
        EXPECT_EQ(swp.x, unitsX(e.x) - across) << e.id;
        EXPECT_EQ(swp.y, unitsY(e.y) - up) << e.id;
        EXPECT_EQ(swp.cx, unitsX(e.cx) + 2 * across) << e.id;
        EXPECT_EQ(swp.cy, unitsY(e.cy) + 2 * up) << e.id;
    }
    SWP frame;
    WinQueryWindowPos(dlg, &frame);
    EXPECT_EQ(frame.cx, unitsX(175));
    EXPECT_EQ(frame.cy, unitsY(138));
    QWidget* label = pm::realisedWidget(WinWindowFromID(dlg, 1003));
    // The toolkit counts down from the top: 276 for the dialog, less 220 for the label's place and
    // 18 for its height, leaves 38.
    EXPECT_EQ(label->y(), unitsY(138) - unitsY(110) - unitsY(9)) << "counted from the bottom";
}

TEST_F(Dialogs, InitDialogComesOnceAllItemsExistAndBeforeShowing) {
    // Without this, handles from an earlier dialog could meet the size check although WM_INITDLG
    // never came.
    itemsAtInit.clear();
    HWND dlg = WinLoadDlg(parent, parent, dialogProc, NULLHANDLE, 9001, nullptr);
    ASSERT_EQ(itemsAtInit.size(), 3u);
    for (HWND item : itemsAtInit)
        EXPECT_NE(item, NULLHANDLE);
    const auto got = loggedFor(dlg);
    // Stops here on an empty list, because front() below needs an element.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), WM_INITDLG) << "the dialog procedure starts with WM_INITDLG";
    EXPECT_EQ(std::count(got.begin(), got.end(), WM_INITDLG), 1);
    // The text was set during WM_INITDLG, so reading it now shows that the rest of the loading did
    // not put the template's empty text back.
    char text[32];
    WinQueryDlgItemText(dlg, 1002, sizeof text, text);
    EXPECT_STREQ(text, "SYSLEVEL.OS2");
    EXPECT_EQ(WinQueryWindow(itemsAtInit[0], QW_OWNER), dlg);
    // Template order is z-order, first item on top.
    HENUM e = WinBeginEnumWindows(dlg);
    std::vector<HWND> order;
    for (HWND h; (h = WinGetNextWindow(e)) != NULLHANDLE;)
        order.push_back(h);
    // Releases the enumeration that WinBeginEnumWindows opened.
    WinEndEnumWindows(e);
    EXPECT_EQ(order, itemsAtInit);
}

TEST_F(Dialogs, TemplateParametersReachItemsAndInheritFromTheFrame) {
    HWND dlg = WinLoadDlg(parent, parent, dialogProc, NULLHANDLE, 9001, nullptr);
    QWidget* field = pm::realisedWidget(WinWindowFromID(dlg, 1002));
    QWidget* label = pm::realisedWidget(WinWindowFromID(dlg, 1003));
    // The colour comes from the field's own parameters; the label has none, so its font below must
    // come from the frame.
    EXPECT_EQ(field->palette().color(QPalette::Text), QColor(0, 0, 128));
    // The height is in pixels: the 10-point font of the frame gives 13.
    EXPECT_EQ(label->font().pixelSize(), 13);
    EXPECT_TRUE(QFontInfo(label->font()).family().startsWith("Nimbus Roman"));
}

// The number 4711 is in none of the templates added here; loading it must give a null handle.
TEST_F(Dialogs, UnknownTemplateGivesNoDialog) {
    EXPECT_EQ(WinLoadDlg(parent, parent, dialogProc, NULLHANDLE, 4711, nullptr), NULLHANDLE);
}

// One key, the command it becomes, whether dialogProc swallows that command, and whether the
// dialog is still visible afterwards. The bridge tests have a type of the same name; the unnamed
// namespaces keep the two apart.
struct KeyCase {
    Qt::Key key;
    USHORT command;
    bool swallow;
    bool staysShown;
};

class DialogKeys : public Dialogs, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeys, EnterAndEscapeBecomeCommandsThatDismissUnlessSwallowed) {
    const KeyCase c = GetParam();
    swallowCommands = c.swallow;
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_OBJECT, dialogProc, NULLHANDLE, 9001, nullptr);
    ASSERT_TRUE(WinIsWindowVisible(dlg));
    // Loading has logged messages too; from here on the log holds what the key brings about.
    messageLog.clear();
    QWidget* field = pm::realisedWidget(WinWindowFromID(dlg, 1002));
    QTest::keyClick(field, c.key);
    // A click is a press and a release, and the list must still hold a single command.
    EXPECT_EQ(commandsTo(dlg), (std::vector<USHORT>{c.command}));
    EXPECT_EQ(WinIsWindowVisible(dlg) != FALSE, c.staysShown);
    WinDestroyWindow(dlg);
}

// Return and the keypad's Enter both become DID_OK, and Escape becomes DID_CANCEL.
INSTANTIATE_TEST_SUITE_P(Keys, DialogKeys,
                         ::testing::Values(KeyCase{Qt::Key_Return, DID_OK, true, true},
                                           KeyCase{Qt::Key_Escape, DID_CANCEL, true, true},
                                           KeyCase{Qt::Key_Enter, DID_OK, false, false},
                                           KeyCase{Qt::Key_Escape, DID_CANCEL, false, false}),
                         [](const ::testing::TestParamInfo<KeyCase>& param) {
                             // The name is built from two parts and must be unique within the
                             // suite. Return and Enter both read "Enter" here, so adding Return
                             // with false would clash with the existing "EnterDismisses".
                             const char* key =
                                 param.param.key == Qt::Key_Escape ? "Escape" : "Enter";
                             return std::string(key) +
                                    (param.param.swallow ? "Swallowed" : "Dismisses");
                         });

// Tab and Shift+Tab go from tab stop to tab stop; a field without WS_TABSTOP
// takes the focus from the mouse only.
TEST_F(Dialogs, TabVisitsOnlyTabStops) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, dialogProc, NULLHANDLE, 9002, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    QWidget* top = pm::realisedWidget(dlg);
    top->show();
    // The toolkit reports a focus widget just in an active window, and the checks below depend on
    // it.
    top->activateWindow();
    QWidget* first = pm::realisedWidget(WinWindowFromID(dlg, 1102));
    QWidget* second = pm::realisedWidget(WinWindowFromID(dlg, 1103));
    QWidget* third = pm::realisedWidget(WinWindowFromID(dlg, 1104));
    EXPECT_EQ(second->focusPolicy(), Qt::ClickFocus);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), third) << "Tab skips the field without a tab stop";
    QTest::keyClick(third, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), first) << "and goes round from the last to the first";
    // Shift+Tab reaches a widget as Key_Backtab with Shift held, so it is sent that way.
    QTest::keyClick(first, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), third) << "Shift+Tab the other way round";
    QTest::keyClick(third, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), first) << "and so does Shift+Tab";
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), second) << "the mouse reaches it";
    WinDestroyWindow(dlg);
}

// The arrows move within a group, round from its last item to its first,
// past what takes no focus; an entry field keeps Left and Right for itself.
TEST_F(Dialogs, ArrowsMoveWithinTheGroup) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, dialogProc, NULLHANDLE, 9003, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    QWidget* top = pm::realisedWidget(dlg);
    top->show();
    top->activateWindow();
    auto item = [dlg](ULONG id) { return pm::realisedWidget(WinWindowFromID(dlg, id)); };
    // From 1202, Down passes the label 1203 and lands on 1204; from 1205 it wraps to 1202 and does
    // not go on to 1206, which is in the next group. Alone in its group, 1206 comes round to
    // itself. Left and Right leave 1204 focused.
    const struct {
        ULONG from;
        Qt::Key key;
        ULONG to;
    } cases[] = {
        {1202, Qt::Key_Down, 1204}, {1204, Qt::Key_Down, 1205}, {1205, Qt::Key_Down, 1202},
        {1202, Qt::Key_Up, 1205},   {1205, Qt::Key_Up, 1204},   {1204, Qt::Key_Right, 1204},
        {1204, Qt::Key_Left, 1204}, {1206, Qt::Key_Down, 1206},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        // Each case sets its own starting point, so a failure does not upset the ones after it.
        item(c.from)->setFocus();
        QTest::keyClick(item(c.from), c.key);
        EXPECT_EQ(QApplication::focusWidget(), item(c.to));
    }
    WinDestroyWindow(dlg);
}

// The dialog keys reach the item's procedure first, as WM_CHAR: a subclass
// that keeps one keeps the focus where it is; what it hands on moves it.
std::vector<USHORT> keysSeen;
// The procedure that WinSubclassWindow replaced; keepingTab hands on to it what it does not keep.
PFNWP itemProc = nullptr;
// Notes the virtual key, the high word of mp2, before deciding, so a kept Tab is recorded too.
// Returning TRUE marks Tab as used and stops it there; other keys and messages go on to the
// field's own procedure.
MRESULT keepingTab(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CHAR) {
        keysSeen.push_back(SHORT2FROMMP(mp2));
        if (SHORT2FROMMP(mp2) == VK_TAB)
            return MRFROMLONG(TRUE);
    }
    return itemProc(hwnd, msg, mp1, mp2);
}

TEST_F(Dialogs, ItemProcedureSeesTheDialogKeysFirst) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, dialogProc, NULLHANDLE, 9003, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    QWidget* top = pm::realisedWidget(dlg);
    top->show();
    top->activateWindow();
    const HWND a = WinWindowFromID(dlg, 1202);
    keysSeen.clear();
    itemProc = WinSubclassWindow(a, keepingTab);
    QWidget* field = pm::realisedWidget(a);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), field) << "the subclass kept Tab";
    QTest::keyClick(field, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), field) << "the field keeps Right for its caret";
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), pm::realisedWidget(WinWindowFromID(dlg, 1204)))
        << "Down went on to the dialog";
    // Each key is seen once and in order, whether it was kept, used by the field or passed on to
    // the dialog.
    EXPECT_EQ(keysSeen, (std::vector<USHORT>{VK_TAB, VK_RIGHT, VK_DOWN}));
    WinDestroyWindow(dlg);
}

// A read-only field with the focus shows its caret where Home put it.
TEST_F(Dialogs, FocusedReadOnlyFieldShowsItsCaret) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, dialogProc, NULLHANDLE, 9002, nullptr);
    QWidget* top = pm::realisedWidget(dlg);
    top->show();
    top->activateWindow();
    QWidget* field = pm::realisedWidget(WinWindowFromID(dlg, 1103));
    QWidget* other = pm::realisedWidget(WinWindowFromID(dlg, 1102));
    // The focus is put elsewhere first, so the first picture is taken without a caret.
    other->setFocus();
    const QImage without = field->grab().toImage();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Home);
    const QImage with = field->grab().toImage();
    // The loop reads both pictures at the same positions, so it must not run if their sizes
    // differ.
    ASSERT_EQ(with.size(), without.size());
    // Counts the pixels that differ between the pictures. A caret one pixel wide changes about one
    // pixel in each row it crosses, hence a bound of half the field's height.
    int changed = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            changed += with.pixel(x, y) != without.pixel(x, y);
    EXPECT_GE(changed, with.height() / 2) << "a caret as high as the text";
    WinDestroyWindow(dlg);
}

TEST_F(Dialogs, ClosingADialogAsksItToCancel) {
    // The command has to reach the default procedure here, as that is what dismisses the dialog.
    swallowCommands = false;
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_OBJECT, dialogProc, NULLHANDLE, 9101, nullptr);
    WinShowWindow(dlg, TRUE);
    messageLog.clear();
    pm::realisedWidget(dlg)->close();
    // Lets queued messages through before the log is read, so a command that was posted and not
    // sent is counted as well.
    drainQueue();
    EXPECT_EQ(commandsTo(dlg), (std::vector<USHORT>{DID_CANCEL}));
    EXPECT_FALSE(WinIsWindowVisible(dlg));
    EXPECT_TRUE(WinIsWindow(hab, dlg)) << "dismissed, not destroyed";
    WinDestroyWindow(dlg);
}

// Counts pixels clearly darker than the pale grey background.
int inkIn(const QImage& image, const QRect& area) {
    // The bounds are inclusive, as QRect's bottom and right are its last row and column. The
    // caller keeps the area inside the picture.
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 100)
                ++ink;
        }
    }
    return ink;
}

TEST_F(Dialogs, TopLevelDialogIsDrawnWhenShownWithoutDispatching) {
    HWND dlg = WinLoadDlg(HWND_DESKTOP, HWND_OBJECT, dialogProc, NULLHANDLE, 9101, nullptr);
    ASSERT_NE(dlg, NULLHANDLE);
    EXPECT_FALSE(WinIsWindowVisible(dlg));
    // No message is dispatched between this call and the capture, so the picture shows what
    // showing alone has drawn.
    ASSERT_TRUE(WinShowWindow(dlg, TRUE));
    QWidget* w = pm::realisedWidget(dlg);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint) << "dialog border, no title bar";
    ASSERT_TRUE(PmCaptureWindow(dlg, outputPath("wait-dialog.png").c_str()));
    const QImage image(QString::fromStdString(outputPath("wait-dialog.png")));
    ASSERT_FALSE(image.isNull());
    // The dialog's 209 by 59 units come to 313 by 118 pixels, with nothing added for the border.
    EXPECT_EQ(image.size(), QSize(int(unitsX(209)), int(unitsY(59))));
    const int h = image.height();
    // Template heights count from the bottom and picture rows from the top. The upper text ends at
    // 52 units, 104 pixels, so its area starts at row 118 - 104 = 14 and is 16 rows high. The
    // strip below it starts at row 30 and takes 8 rows, down to where the second text begins.
    const QRect line1(int(unitsX(14)), h - int(unitsY(44 + 8)), int(unitsX(182)), int(unitsY(8)));
    const QRect between(int(unitsX(14)), h - int(unitsY(44)), int(unitsX(182)),
                        int(unitsY(44) - unitsY(32 + 8)));
    EXPECT_GT(inkIn(image, line1), 50) << "the first line is drawn";
    EXPECT_EQ(inkIn(image, between), 0) << "nothing between the two lines";
    // Five pixels from the left edge is clear of the texts, whose boxes start at 21 or further in.
    const QColor background = image.pixelColor(5, h / 2);
    EXPECT_EQ(background, QColor(204, 204, 204));
    const int screenHeight = pm::screenHeight();
    // The same turn from bottom to top applies on the screen: the height of 107 units, 214 pixels,
    // and the dialog's own 118 are taken from the screen's height.
    EXPECT_EQ(w->pos(), QPoint(int(unitsX(96)), screenHeight - int(unitsY(107)) - int(unitsY(59))));
    WinDestroyWindow(dlg);
}

} // namespace
