// The window table: coordinates from the lower-left corner, z-order and
// enumeration, class names, styles, texts and relations.
#include "internal.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Fixture around one top-level parent of 200 by 100 that is created with style 0, so it stays
// hidden until a test shows it. Tests that check when widgets or messages appear depend on that.
// TearDown destroys the parent first and drains the queue afterwards, so messages caused by the
// destruction do not reach the next test. Frames made by a test are not children of this parent
// and must be destroyed by the test itself.
class Windows : public ::testing::Test {
  protected:
    void SetUp() override {
        // The height of 100 is the number the Qt expectations below flip against. Change it and
        // their literals must change too.
        parent = WinCreateWindow(HWND_DESKTOP, kLogClass, "parent", 0, 0, 0, 200, 100, NULLHANDLE,
                                 HWND_TOP, 1, nullptr, nullptr);
    }
    void TearDown() override {
        WinDestroyWindow(parent);
        drainQueue();
    }
    // The parent serves as the owner as well. By default a child carries WS_VISIBLE although its
    // parent is hidden, and it goes on top of its siblings, so windows made in a row are stacked
    // in reverse order of creation.
    HWND child(PCSZ cls, PCSZ text, LONG x, LONG y, LONG cx, LONG cy, ULONG id = 0,
               HWND behind = HWND_TOP, ULONG style = WS_VISIBLE) {
        return WinCreateWindow(parent, cls, text, style, x, y, cx, cy, parent, behind, id, nullptr,
                               nullptr);
    }
    // Asks for the realised widget instead of reading the record's pointer, which is still null
    // while the parent has not been shown. The geometry tests never show it.
    static QRect qtGeometry(HWND h) { return pm::realisedWidget(h)->geometry(); }
    HWND parent = NULLHANDLE;
};

// Only looks at the record, so asking does not bring a widget into being. The handle must belong
// to a live window, because the record is used without a check.
bool hasWidget(HWND hwnd) {
    return pm::findWindow(hwnd)->widget != nullptr;
}

// A window's widget is made when it comes on the screen: with its parent,
// or when it is shown in a parent on the screen. Its z-order is kept.
TEST_F(Windows, WidgetsAreMadeWhenTheWindowComesOnTheScreen) {
    const HWND top = child(kLogClass, "top", 0, 0, 10, 10);
    // Style 0 leaves out WS_VISIBLE. It goes to the bottom here, and the next window goes below
    // it, so the records run top, hidden, bottom.
    const HWND hidden = child(kLogClass, "hidden", 0, 0, 10, 10, 0, HWND_BOTTOM, 0);
    const HWND bottom = child(kLogClass, "bottom", 0, 0, 10, 10, 0, HWND_BOTTOM);
    for (HWND h : {parent, top, hidden, bottom})
        EXPECT_FALSE(hasWidget(h)) << "nothing is on the screen yet";
    WinShowWindow(parent, TRUE);
    EXPECT_TRUE(hasWidget(parent) && hasWidget(top) && hasWidget(bottom));
    EXPECT_FALSE(hasWidget(hidden)) << "a hidden child stays a record";
    WinShowWindow(hidden, TRUE);
    ASSERT_TRUE(hasWidget(hidden));
    const QObjectList order = pm::findWindow(parent)->widget->children();
    // Qt lists the children with the lowest first, the reverse of the record order. The hidden
    // window got its widget last but has to stand in the middle, which shows that its place comes
    // from the records and not from the time of making.
    const QObject* expected[] = {pm::findWindow(bottom)->widget, pm::findWindow(hidden)->widget,
                                 pm::findWindow(top)->widget};
    ASSERT_EQ(order.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(order[i], expected[i]) << "stacked bottom to top, as the records are";
    const HWND late = child(kLogClass, "late", 0, 0, 10, 10);
    EXPECT_TRUE(hasWidget(late)) << "created visible in a parent on the screen";
}

// SWP_ZORDER puts a window behind another, or at the top or the bottom of
// its siblings; its widget is stacked as the records are. Without the flag
// the order stays.
TEST_F(Windows, ZOrderFlagRestacksTheWindowAndItsWidget) {
    // Each window is created on top of the earlier ones, so the starting order is c, b, a.
    const HWND a = child(kLogClass, "a", 0, 0, 10, 10);
    const HWND b = child(kLogClass, "b", 0, 0, 10, 10);
    const HWND c = child(kLogClass, "c", 0, 0, 10, 10);
    WinShowWindow(parent, TRUE);
    // Reads the order from the window records alone: the topmost child first, then the next
    // sibling below until a null handle.
    auto order = [&] {
        std::vector<HWND> records;
        for (HWND h = WinQueryWindow(parent, QW_TOP); h; h = WinQueryWindow(h, QW_NEXT))
            records.push_back(h);
        return records;
    };
    // Reads the same order from Qt. Inserting at the front turns Qt's bottom-first list round, so
    // both lambdas can be compared with one expected value.
    auto widgetOrder = [&] { // top first, as the records
        std::vector<HWND> widgets;
        for (const QObject* o : pm::findWindow(parent)->widget->children())
            for (HWND h : {a, b, c})
                if (pm::findWindow(h)->widget == o)
                    widgets.insert(widgets.begin(), h);
        return widgets;
    };
    ASSERT_EQ(order(), (std::vector<HWND>{c, b, a}));
    // The rows build on each other and can't be reordered: each starts from the order the row
    // before left. From c, b, a the first gives a, c, b, the second puts a back at the bottom, and
    // the third puts it directly behind c. The last names HWND_TOP but lacks SWP_ZORDER, so b has
    // to stay where it is.
    const struct {
        HWND window, behind;
        ULONG flags;
        std::vector<HWND> expected;
    } table[] = {
        {a, HWND_TOP, SWP_ZORDER, {a, c, b}},
        {a, HWND_BOTTOM, SWP_ZORDER, {c, b, a}},
        {a, c, SWP_ZORDER, {c, a, b}},
        {b, HWND_TOP, SWP_MOVE, {c, a, b}},
    };
    for (const auto& row : table) {
        EXPECT_TRUE(WinSetWindowPos(row.window, row.behind, 0, 0, 0, 0, row.flags));
        EXPECT_EQ(order(), row.expected);
        EXPECT_EQ(widgetOrder(), row.expected);
    }
}

TEST_F(Windows, ChildPositionsCountFromTheLowerLeftOfTheParent) {
    HWND c = child(kLogClass, "", 10, 20, 30, 40);
    // Qt counts y downwards from the top edge to the window's top, the window table upwards to its
    // bottom. The Qt y is therefore parent height minus y minus height: 100 - 20 - 40 = 40.
    EXPECT_EQ(qtGeometry(c), QRect(10, 100 - 20 - 40, 30, 40));
    SWP swp;
    ASSERT_TRUE(WinQueryWindowPos(c, &swp));
    EXPECT_EQ(swp.x, 10);
    EXPECT_EQ(swp.y, 20);
    EXPECT_EQ(swp.cx, 30);
    EXPECT_EQ(swp.cy, 40);
    EXPECT_EQ(swp.hwnd, c);

    // A taller parent keeps the child's distance from its bottom edge.
    WinSetWindowPos(parent, NULLHANDLE, 0, 0, 200, 300, SWP_SIZE);
    // The stored y of 20 stays and the Qt y is worked out again: 300 - 20 - 40 = 240. A parent's
    // change of height thus has to move its children's widgets.
    EXPECT_EQ(qtGeometry(c), QRect(10, 300 - 20 - 40, 30, 40));
    ASSERT_TRUE(WinQueryWindowPos(c, &swp));
    EXPECT_EQ(swp.y, 20);
}

TEST_F(Windows, SetWindowPosActsOnlyAsItsFlagsSay) {
    HWND c = child(kLogClass, "", 10, 20, 30, 40);
    // Drops what creating the window logged, so the comparisons below see only the effect of the
    // calls that follow.
    messageLog.clear();
    // The size of 1 by 1 is passed without SWP_SIZE and must be ignored. The position read back
    // further down still has 30 by 40.
    WinSetWindowPos(c, NULLHANDLE, 50, 60, 1, 1, SWP_MOVE);
    EXPECT_EQ(loggedFor(c), std::vector<ULONG>{WM_MOVE});
    // The log is not cleared in between, so a single WM_MOVE still standing there proves that the
    // repeated call added none.
    WinSetWindowPos(c, NULLHANDLE, 50, 60, 1, 1, SWP_MOVE);
    EXPECT_EQ(loggedFor(c), std::vector<ULONG>{WM_MOVE}) << "no move, no message";
    SWP swp;
    WinQueryWindowPos(c, &swp);
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
              (std::vector<LONG>{50, 60, 30, 40}));
    WinSetWindowPos(c, NULLHANDLE, 0, 0, 70, 80, SWP_SIZE);
    WinQueryWindowPos(c, &swp);
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
              (std::vector<LONG>{50, 60, 70, 80}));
    // The child's own WS_VISIBLE bit is set, yet visibility also needs the parent to be shown.
    // That is why the check after SWP_HIDE reads the style bit: WinIsWindowVisible would be false
    // either way.
    EXPECT_FALSE(WinIsWindowVisible(c)) << "the parent is not shown";
    WinSetWindowPos(c, NULLHANDLE, 0, 0, 0, 0, SWP_HIDE);
    EXPECT_EQ(WinQueryWindowULong(c, QWL_STYLE) & WS_VISIBLE, 0u);
}

// A window of a registered class is asked to erase its background and to
// paint when it is drawn.
TEST_F(Windows, AShownWindowIsErasedAndPainted) {
    messageLog.clear();
    WinShowWindow(parent, TRUE);
    PmFlush();
    const std::vector<ULONG> got = loggedFor(parent);
    // The second search starts at the erase message and not at the beginning, so a WM_PAINT that
    // came only before the erasing would fail the test.
    const auto erase = std::find(got.begin(), got.end(), WM_ERASEBACKGROUND);
    ASSERT_NE(erase, got.end());
    EXPECT_NE(std::find(erase, got.end(), WM_PAINT), got.end()) << "painted after the erasing";
}

// The frame's minimise command and SWP_MINIMIZE minimise a top-level
// window, and its position record says so.
TEST_F(Windows, MinimisedWindowSaysSoInItsPosition) {
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON;
    HWND client = NULLHANDLE;
    // Both routes must end in the same record. Each round makes a new frame, since the one before
    // is minimised and destroyed.
    for (bool command : {false, true}) {
        SCOPED_TRACE(command ? "system command" : "SWP_MINIMIZE");
        const HWND frame =
            WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kLogClass, "", 0, NULLHANDLE, 0, &client);
        // The frame is shown at a normal size first, and the bit is checked to be clear, so the
        // later SWP_MINIMIZE bit can only come from the step under test.
        WinSetWindowPos(frame, HWND_TOP, 10, 10, 200, 100, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        SWP swp{};
        WinQueryWindowPos(frame, &swp);
        EXPECT_EQ(swp.fl & SWP_MINIMIZE, 0u);
        if (command)
            WinSendMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE),
                       MPFROM2SHORT(CMDSRC_MENU, FALSE));
        else
            WinSetWindowPos(frame, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
        WinQueryWindowPos(frame, &swp);
        EXPECT_EQ(swp.fl & SWP_MINIMIZE, SWP_MINIMIZE);
        WinDestroyWindow(frame);
    }
}

TEST_F(Windows, MultWindowPosAppliesEveryRecord) {
    HWND a = child(kLogClass, "", 10, 20, 30, 40);
    HWND b = child(kLogClass, "", 15, 5, 64, 10);
    SWP swps[2];
    // The query fills in the handle and the current values. The flags are then overwritten,
    // because they tell WinSetMultWindowPos what to apply, and fields without a matching flag are
    // ignored.
    WinQueryWindowPos(a, &swps[0]);
    WinQueryWindowPos(b, &swps[1]);
    swps[0].fl = SWP_MOVE | SWP_SIZE;
    swps[0].x = 22;
    swps[0].cx = 96;
    // Only the width changes from 64 to 50. The x of 99 is a decoy: b has to keep 15.
    swps[1].fl = SWP_SIZE; // no move: x stays
    swps[1].x = 99;
    swps[1].cx = 50;
    ASSERT_TRUE(WinSetMultWindowPos(hab, swps, 2));
    SWP qa, qb;
    WinQueryWindowPos(a, &qa);
    WinQueryWindowPos(b, &qb);
    EXPECT_EQ((std::vector<LONG>{qa.x, qa.y, qa.cx, qa.cy}), (std::vector<LONG>{22, 20, 96, 40}));
    EXPECT_EQ((std::vector<LONG>{qb.x, qb.y, qb.cx, qb.cy}), (std::vector<LONG>{15, 5, 50, 10}));
    EXPECT_EQ(qtGeometry(a), QRect(22, 100 - 20 - 40, 96, 40));
    // The first record is still valid, so one bad handle in the array is enough to make the whole
    // call return FALSE.
    swps[1].hwnd = 0xDEAD;
    EXPECT_FALSE(WinSetMultWindowPos(hab, swps, 2));
}

TEST_F(Windows, EnumerationGivesChildrenTopFirstThenNull) {
    // The creation order differs from the z-order on purpose. The second window goes above the
    // first, the third below both, and the fourth directly behind the second, which gives onTop,
    // middle, first, bottom.
    HWND first = child(kLogClass, "", 0, 0, 1, 1, 1, HWND_TOP);
    HWND onTop = child(kLogClass, "", 0, 0, 1, 1, 2, HWND_TOP);
    HWND bottom = child(kLogClass, "", 0, 0, 1, 1, 3, HWND_BOTTOM);
    HWND middle = child(kLogClass, "", 0, 0, 1, 1, 4, onTop);
    HENUM e = WinBeginEnumWindows(parent);
    std::vector<HWND> seen;
    for (HWND h; (h = WinGetNextWindow(e)) != NULLHANDLE;)
        seen.push_back(h);
    EXPECT_TRUE(WinEndEnumWindows(e));
    EXPECT_EQ(seen, (std::vector<HWND>{onTop, middle, first, bottom}));
    EXPECT_EQ(WinGetNextWindow(e), NULLHANDLE) << "an ended enumeration gives nothing";
    EXPECT_EQ(WinQueryWindow(onTop, QW_NEXT), middle);
    EXPECT_EQ(WinQueryWindow(middle, QW_PREV), onTop);
    EXPECT_EQ(WinQueryWindow(onTop, QW_PREV), NULLHANDLE);
    EXPECT_EQ(WinQueryWindow(bottom, QW_NEXT), NULLHANDLE);
    EXPECT_EQ(WinQueryWindow(parent, QW_TOP), onTop);
    EXPECT_EQ(WinQueryWindow(parent, QW_BOTTOM), bottom);
}

TEST_F(Windows, FrameOfAWindowIsTheNearestFrameAboveIt) {
    ULONG flags = FCF_TITLEBAR;
    HWND client = NULLHANDLE;
    const HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kLogClass, "", 0, NULLHANDLE, 0, &client);
    // The parent is the client, not the frame, so the search has to climb past a window that is no
    // frame. A frame counts as its own frame, and a window without one above it gives a null
    // handle.
    const HWND inner = WinCreateWindow(client, kLogClass, "", 0, 0, 0, 10, 10, client, HWND_TOP, 7,
                                       nullptr, nullptr);
    EXPECT_EQ(WinQueryWindow(inner, QW_FRAMEHWND), frame);
    EXPECT_EQ(WinQueryWindow(frame, QW_FRAMEHWND), frame);
    EXPECT_EQ(WinQueryWindow(parent, QW_FRAMEHWND), NULLHANDLE) << "no frame above it";
    WinDestroyWindow(frame);
}

TEST_F(Windows, EnumerationOfAChildlessWindowEndsAtOnce) {
    HWND leaf = child(kLogClass, "", 0, 0, 1, 1);
    HENUM e = WinBeginEnumWindows(leaf);
    EXPECT_EQ(WinGetNextWindow(e), NULLHANDLE);
    EXPECT_TRUE(WinEndEnumWindows(e));
}

TEST_F(Windows, ClassNamesStylesAndIds) {
    HWND s = child(WC_STATIC, "Filename:", 0, 0, 50, 10, 1003, HWND_TOP,
                   SS_TEXT | DT_WORDBREAK | WS_VISIBLE);
    HWND own = child(kLogClass, "", 0, 0, 1, 1, 9);
    char name[30];
    // The predefined static class reports its name as "#5", and the result is the length without
    // the terminator. A registered class gives its own name.
    EXPECT_EQ(WinQueryClassName(s, sizeof name, name), 2);
    EXPECT_STREQ(name, "#5");
    EXPECT_EQ(WinQueryClassName(own, sizeof name, name), 7);
    EXPECT_STREQ(name, "TestLog");
    // Room for four bytes holds three characters and the terminator, and the result counts the
    // characters stored, not the full length of seven.
    char small[4];
    EXPECT_EQ(WinQueryClassName(own, sizeof small, small), 3);
    EXPECT_STREQ(small, "Tes");
    EXPECT_EQ(WinQueryClassName(0xDEAD, sizeof name, name), 0);
    EXPECT_EQ(WinQueryWindowULong(s, QWL_STYLE), SS_TEXT | DT_WORDBREAK | WS_VISIBLE);
    EXPECT_EQ(WinWindowFromID(parent, 1003), s);
    EXPECT_EQ(WinWindowFromID(parent, 4242), NULLHANDLE);
    EXPECT_EQ(WinQueryWindowUShort(s, QWS_ID), 1003);
    EXPECT_EQ(WinQueryWindow(s, QW_PARENT), parent);
    EXPECT_EQ(WinQueryWindow(s, QW_OWNER), parent);
}

TEST_F(Windows, TextAndItsLength) {
    HWND s = child(WC_STATIC, "Version:", 0, 0, 50, 10);
    EXPECT_EQ(WinQueryWindowTextLength(s), 8);
    // Five bytes hold "Vers" and the terminator. The length query before it still reports all 8
    // characters, so a caller can size a buffer from it by adding one.
    char buffer[5];
    EXPECT_EQ(WinQueryWindowText(s, sizeof buffer, buffer), 4);
    EXPECT_STREQ(buffer, "Vers");
    ASSERT_TRUE(WinSetWindowText(s, ""));
    EXPECT_EQ(WinQueryWindowTextLength(s), 0);
    EXPECT_EQ(WinQueryWindowText(s, sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "");
}

} // namespace
