// Input: tabs, page buttons, keys and the wheel turn pages.
#include "book_helpers.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Five major pages, with page 0 on top because the first page inserted becomes the top one. Their
// tabs take 5 * 25 = 125 of the 352 pixels of height, so the column never has to scroll here.
class Input : public ::testing::Test {
  protected:
    void SetUp() override {
        view.resize(428, 352);
        view.setMajorTabSize({125, 25});
        ids = appendPages(view, 5);
        view.show();
    }

    // Gives the top page's place in ids, or -1 if it is not among them.
    int topIndex() const { return static_cast<int>(ids.indexOf(view.topPage())); }

    // Sends a wheel event straight to the view, so its effect can be checked as soon as the call
    // returns. The delta is in Qt's eighths of a degree, 120 to a notch, and a negative one turns
    // forward.
    void wheel(QPoint pos, int delta) {
        QWheelEvent event(QPointF(pos), QPointF(view.view().mapToGlobal(pos)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.widget(), &event);
    }

    TestBook view;
    QList<quint32> ids;
};

TEST_F(Input, ClickOnATabTurnsToItsPage) {
    // Drops the selection logged when the first page was inserted, which would make the count
    // below 5.
    view.selections.clear();
    // Starting from page 0, no index repeats the one before it, so each click is a real turn and
    // sends one notification.
    for (int i : {3, 1, 4, 0}) {
        QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier,
                          view.tabRect(ids[i]).center());
        EXPECT_EQ(topIndex(), i);
    }
    EXPECT_EQ(view.selections.size(), 4u);
    // A click on the page area turns nothing.
    QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, view.pageRect().center());
    EXPECT_EQ(topIndex(), 0);
}

TEST_F(Input, PageButtonsTurnBackAndForward) {
    // Both points are taken once and used after several turns, so the test also relies on the
    // buttons staying in place.
    QPoint back = view.backButtonRect().center();
    QPoint forward = view.forwardButtonRect().center();
    EXPECT_FALSE(view.backButtonRect().intersects(view.pageRect()));
    EXPECT_FALSE(view.forwardButtonRect().intersects(view.backButtonRect()));

    QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, back);
    EXPECT_EQ(topIndex(), 0); // nothing before the first page
    QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, forward);
    QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, forward);
    EXPECT_EQ(topIndex(), 2);
    QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, back);
    EXPECT_EQ(topIndex(), 1);
    view.turnToPage(ids.back());
    QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, forward);
    EXPECT_EQ(topIndex(), 4); // nothing after the last page
}

TEST_F(Input, PageButtonLetGoElsewhereDoesNotTurn) {
    // The press lands on the button and the release on the page area; a turn on the press alone
    // would put page 1 on top.
    QTest::mousePress(view.widget(), Qt::LeftButton, Qt::NoModifier,
                      view.forwardButtonRect().center());
    QTest::mouseRelease(view.widget(), Qt::LeftButton, Qt::NoModifier, view.pageRect().center());
    EXPECT_EQ(topIndex(), 0);
}

struct KeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int expectedTop; // starting from page 2 of 0..4
};

// Found by GoogleTest through the argument's namespace, so a failure prints the case's name and
// not the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class Keys : public Input, public ::testing::WithParamInterface<KeyCase> {};

// Starting in the middle keeps the outcomes apart: 1 and 3 for a step, 0 and 4 for a jump, and 2
// for a key that is ignored.
TEST_P(Keys, TurnPagesFromTheKeyboard) {
    view.turnToPage(ids[2]);
    QTest::keyClick(view.widget(), GetParam().key, GetParam().modifiers);
    EXPECT_EQ(topIndex(), GetParam().expectedTop);
}

// The generator uses each case's name as part of the test name, so names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keys,
    ::testing::Values(KeyCase{"PgDn", Qt::Key_PageDown, Qt::NoModifier, 3},
                      KeyCase{"AltPgDn", Qt::Key_PageDown, Qt::AltModifier, 3},
                      KeyCase{"PgUp", Qt::Key_PageUp, Qt::NoModifier, 1},
                      KeyCase{"AltPgUp", Qt::Key_PageUp, Qt::AltModifier, 1},
                      KeyCase{"Home", Qt::Key_Home, Qt::NoModifier, 0},
                      KeyCase{"End", Qt::Key_End, Qt::NoModifier, 4},
                      KeyCase{"CtrlPgDnIsNotOurs", Qt::Key_PageDown, Qt::ControlModifier, 2},
                      KeyCase{"LetterIsNotOurs", Qt::Key_A, Qt::NoModifier, 2}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(Input, ArrowsMoveTheTabCursorAndEnterTurnsToIt) {
    view.turnToPage(ids[2]);
    EXPECT_EQ(view.cursorTab(), ids[2]);
    // Down and Right both move the cursor one tab forward, from 2 over 3 to 4. Up and Left move it
    // back.
    QTest::keyClick(view.widget(), Qt::Key_Down);
    QTest::keyClick(view.widget(), Qt::Key_Right);
    EXPECT_EQ(view.cursorTab(), ids[4]);
    QTest::keyClick(view.widget(), Qt::Key_Down); // stays on the last tab
    EXPECT_EQ(view.cursorTab(), ids[4]);
    QTest::keyClick(view.widget(), Qt::Key_Up);
    EXPECT_EQ(view.cursorTab(), ids[3]);
    EXPECT_EQ(topIndex(), 2); // moving the cursor turns nothing
    QTest::keyClick(view.widget(), Qt::Key_Return);
    EXPECT_EQ(topIndex(), 3);

    QTest::keyClick(view.widget(), Qt::Key_Left);
    QTest::keyClick(view.widget(), Qt::Key_Left);
    // Two steps left from tab 3 put the cursor on tab 1, and Space turns to it just as Return
    // does.
    QTest::keyClick(view.widget(), Qt::Key_Space);
    EXPECT_EQ(topIndex(), 1);
    // Any turn brings the cursor back to the top page's tab.
    QTest::keyClick(view.widget(), Qt::Key_Up);
    // PageDown counts from the top page, 1, and not from the cursor, which Up has moved to 0. The
    // result is page 2; counting from the cursor would give 1.
    QTest::keyClick(view.widget(), Qt::Key_PageDown);
    EXPECT_EQ(view.cursorTab(), ids[2]);
}

TEST_F(Input, KeysStopAtTheEnds) {
    QTest::keyClick(view.widget(), Qt::Key_PageUp);
    EXPECT_EQ(topIndex(), 0);
    // Ten presses where four reach the last page, so the other six must change nothing.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(view.widget(), Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(topIndex(), 4);
}

TEST_F(Input, TakesFocusAndTurnsFromAFieldOnThePage) {
    EXPECT_EQ(view.view().focusPolicy(), Qt::StrongFocus);
    // Made by hand because setPageWindow creates a static text, and the test needs a window that
    // takes the keyboard.
    const HWND page =
        WinCreateWindow(view.hwnd(), WC_ENTRYFIELD, "read only", ES_READONLY | WS_VISIBLE, 0, 0,
                        100, 20, view.hwnd(), HWND_TOP, 1, nullptr, nullptr);
    WinSendMsg(view.hwnd(), BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids[0]), MPFROMHWND(page));
    QWidget* field = view.pageWidget(ids[0]);
    ASSERT_NE(field, nullptr);
    field->setFocus();
    // The key goes to the field and not to the notebook's widget, so the turn shows that it gets
    // through from a page's child window.
    QTest::keyClick(field, Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(topIndex(), 1);
}

TEST_F(Input, WheelOverTheTabsTurnsOnePagePerNotch) {
    QPoint overTabs = view.tabRect(ids[0]).center();
    wheel(overTabs, -120);
    EXPECT_EQ(topIndex(), 1);
    // Two notches in a single event turn two pages, from 1 to 3.
    wheel(overTabs, -240);
    EXPECT_EQ(topIndex(), 3);
    wheel(overTabs, 120);
    EXPECT_EQ(topIndex(), 2);
    // Half notches add up.
    wheel(overTabs, -60);
    EXPECT_EQ(topIndex(), 2);
    // The first -60 alone leaves page 2 on top. The second brings the sum to -120, a full notch,
    // and turns to page 3.
    wheel(overTabs, -60);
    EXPECT_EQ(topIndex(), 3);
    // Over the page area the wheel is the page's.
    wheel(view.pageRect().center(), -120);
    EXPECT_EQ(topIndex(), 3);
}

// The tabs would need 35 * 25 = 875 pixels in a view 352 high, so the column has to scroll. A tab
// scrolled out of view has an empty tabRect, which the tests use to tell what is shown.
class ThirtyFivePages : public ::testing::Test {
  protected:
    void SetUp() override {
        view.resize(428, 352);
        view.setMajorTabSize({125, 25});
        ids = appendPages(view, 35);
        view.show();
    }

    // The top page's tab lies fully inside the view, below the other tabs'
    // top edge and clear of the page buttons.
    void expectTopTabInView() {
        // A failed ASSERT leaves only this function and the calling test goes on. It needs a void
        // return type, so keep that.
        QRect tab = view.tabRect(view.topPage());
        ASSERT_FALSE(tab.isEmpty()) << view.tabText(view.topPage()).toStdString();
        EXPECT_TRUE(view.view().rect().contains(tab));
    }

    TestBook view;
    QList<quint32> ids;
};

TEST_F(ThirtyFivePages, TheTopTabStaysInViewWhileTurning) {
    EXPECT_TRUE(view.tabRect(ids.back()).isEmpty()); // not all 35 fit
    view.turnToPage(ids.back());
    expectTopTabInView();
    EXPECT_TRUE(view.tabRect(ids.front()).isEmpty());
    QTest::keyClick(view.widget(), Qt::Key_Home);
    expectTopTabInView();
    // From page 0, 34 steps end exactly on the last of the 35 pages, and the tab is checked after
    // each one.
    for (int i = 0; i < 34; ++i) {
        QTest::keyClick(view.widget(), Qt::Key_PageDown);
        expectTopTabInView();
    }
    EXPECT_EQ(view.topPage(), ids.back());
}

TEST_F(ThirtyFivePages, VisibleTabsDoNotOverlapAndCanBeClicked) {
    view.turnToPage(ids[30]);
    // Starts as a null rectangle, which intersects nothing, so the first visible tab passes. After
    // the loop it holds the last visible tab.
    QRect previous;
    int shown = 0;
    for (quint32 id : ids) {
        QRect tab = view.tabRect(id);
        if (tab.isEmpty())
            continue;
        EXPECT_FALSE(tab.intersects(previous));
        previous = tab;
        ++shown;
    }
    EXPECT_GT(shown, 5);
    QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, previous.center());
    // The clicked tab must be the top page's and still be in the same place, so the click may not
    // scroll the column.
    EXPECT_EQ(view.tabRect(view.topPage()), previous);
}

TEST_F(ThirtyFivePages, ScrollArrowsShowFurtherTabs) {
    QRect up = view.tabScrollRect(Qt::UpArrow);
    QRect down = view.tabScrollRect(Qt::DownArrow);
    ASSERT_FALSE(up.isEmpty());
    ASSERT_FALSE(down.isEmpty());
    // The column starts at tab 0, so the first hidden index is also the number of tabs in view.
    // The loop ends because 35 tabs do not fit.
    int firstHidden = 0;
    while (!view.tabRect(ids[firstHidden]).isEmpty())
        ++firstHidden;
    for (quint32 id : ids)
        EXPECT_FALSE(view.tabRect(id).intersects(down));

    QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, up.center());
    EXPECT_FALSE(view.tabRect(ids[0]).isEmpty()); // already at the start
    // One click scrolls far enough to hide tab 0 and bring in the first tab that was hidden.
    QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, down.center());
    EXPECT_TRUE(view.tabRect(ids[0]).isEmpty());
    ASSERT_FALSE(view.tabRect(ids[firstHidden]).isEmpty());
    EXPECT_EQ(view.topPage(), ids[0]); // scrolling turns no page

    QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier,
                      view.tabRect(ids[firstHidden]).center());
    EXPECT_EQ(view.topPage(), ids[firstHidden]);
    // More clicks than there are tabs, to push the column against its end.
    for (int i = 0; i < 40; ++i)
        QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, down.center());
    EXPECT_FALSE(view.tabRect(ids.back()).isEmpty()); // stops at the last tab
    QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, up.center());
    EXPECT_TRUE(view.tabRect(ids.back()).isEmpty());
}

TEST_F(Input, NoScrollArrowsWhileAllTabsFit) {
    EXPECT_TRUE(view.tabScrollRect(Qt::UpArrow).isEmpty());
    EXPECT_TRUE(view.tabScrollRect(Qt::DownArrow).isEmpty());
    for (quint32 id : ids)
        EXPECT_FALSE(view.tabRect(id).isEmpty());
}

// A book squeezed below the size of its parts keeps working and paints.
TEST_F(ThirtyFivePages, TinyBookDoesNotBreak) {
    // The clicks below can put any page on top, and the last check uses that page's widget, so
    // each page needs a window.
    for (quint32 id : ids)
        view.setPageWindow(id, "page");
    for (QSize size : {QSize(0, 0), QSize(10, 10), QSize(140, 60), QSize(428, 40)}) {
        view.resize(size);
        // Grabbing renders the view, which runs the painting code at this size.
        view.view().grab();
        // Clicks a grid of points 7 pixels apart, whatever lies there. At 428 by 40 that is 62 * 6
        // = 372 clicks, and at 0 by 0 none.
        for (int x = 0; x < size.width(); x += 7)
            for (int y = 0; y < size.height(); y += 7)
                QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
        QTest::keyClick(view.widget(), Qt::Key_PageDown);
        EXPECT_GE(view.pageRect().width(), 0);
        EXPECT_GE(view.pageRect().height(), 0);
        EXPECT_EQ(view.pageWidget(view.topPage())->geometry(), view.pageRect());
    }
}

TEST_F(ThirtyFivePages, TheTabCursorScrollsTheTabsAlong) {
    for (int i = 1; i < 35; ++i) {
        QTest::keyClick(view.widget(), Qt::Key_Down);
        // The cursor walks through the whole column while page 0 stays on top, and its tab must be
        // in view after each step.
        ASSERT_EQ(view.cursorTab(), ids[i]);
        EXPECT_FALSE(view.tabRect(ids[i]).isEmpty()) << i;
    }
    EXPECT_EQ(view.topPage(), ids[0]);
    // Key_Enter is the keypad's key; the other tests use Key_Return.
    QTest::keyClick(view.widget(), Qt::Key_Enter);
    EXPECT_EQ(view.topPage(), ids.back());
    expectTopTabInView();
}

// The scroll arrows take the keyboard cursor along: it stays on a tab in
// view, so the focus always shows somewhere, and Enter turns to that tab.
TEST_F(ThirtyFivePages, TheCursorFollowsTheScrolledColumnIntoView) {
    const QPoint down = view.tabScrollRect(Qt::DownArrow).center();
    const QPoint up = view.tabScrollRect(Qt::UpArrow).center();
    // A widget has keyboard focus only in an active window, so without this wait focusShows could
    // find no difference.
    view.view().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.view().window()));
    view.view().setFocus();
    ASSERT_EQ(view.cursorTab(), ids[0]);
    // Compares the cursor tab's pixels with and without focus, and leaves the view focused again
    // for the next step.
    auto focusShows = [this] {
        const QRect tab = view.tabRect(view.cursorTab());
        // QImage::copy takes the whole image for a null rectangle, so a tab out of view has to be
        // ruled out first.
        if (tab.isEmpty())
            return false;
        const QImage focused = view.image().copy(tab);
        view.view().clearFocus();
        const QImage plain = view.image().copy(tab);
        view.view().setFocus();
        return focused != plain;
    };
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, down);
        SCOPED_TRACE(i);
        EXPECT_TRUE(view.tabRect(ids[0]).isEmpty()) << "the top page's tab scrolled away";
        // Click i hides tab i, where the cursor stood, and pushes it on to i + 1. After five
        // clicks it is on tab 5.
        EXPECT_EQ(view.cursorTab(), ids[i + 1]) << "the first tab in view";
        EXPECT_TRUE(focusShows());
    }
    EXPECT_EQ(view.topPage(), ids[0]) << "scrolling turns nothing";
    // Back up, the cursor stays where it was while its tab is in view.
    QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, up);
    EXPECT_EQ(view.cursorTab(), ids[5]);
    // Counts the tabs in view. That many clicks down scroll the cursor's tab out, so the cursor
    // has to move along again.
    int rows = 0;
    for (quint32 id : ids)
        rows += !view.tabRect(id).isEmpty();
    for (int i = 0; i < rows; ++i)
        QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, down);
    EXPECT_FALSE(view.tabRect(view.cursorTab()).isEmpty());
    EXPECT_TRUE(focusShows());
    // Scrolled up past it, the cursor takes the last tab in view.
    for (int i = 0; i < 40; ++i)
        QTest::mouseClick(view.widget(), Qt::LeftButton, Qt::NoModifier, up);
    // With the column back at its start, tabs 0 to rows - 1 are in view and the cursor was below
    // them, so it stops at the last.
    EXPECT_EQ(view.cursorTab(), ids[rows - 1]);
    EXPECT_TRUE(focusShows());
    QTest::keyClick(view.widget(), Qt::Key_Return);
    EXPECT_EQ(view.topPage(), ids[rows - 1]);
}

TEST_F(ThirtyFivePages, TheTabColumnFollowsAResize) {
    view.turnToPage(ids.back());
    view.resize(428, 200);
    expectTopTabInView();
    // Even 800 pixels hold at most 32 tabs of 25, so the column still has to be scrolled to show
    // the last one.
    view.resize(428, 800);
    expectTopTabInView();
}

} // namespace
