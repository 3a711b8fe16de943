// Page management: order, ids, texts, windows, turning and deletion.
#include "book_helpers.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

// One insertion. A relativeTo of 0 is passed on as page id 0, which First and Last accept.
struct Step {
    Order order;
    char relativeTo; // tab letter of an earlier page, or 0
};

struct OrderCase {
    const char* name;
    std::vector<Step> steps; // step i inserts the page with tab 'A' + i
    const char* expected;
};

// Makes GoogleTest print the name in place of the vector and pointers inside the case.
void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class InsertOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(InsertOrder, PagesStandInBookOrder) {
    TestBook view;
    std::map<char, quint32> ids;
    char label = 'A';
    for (const Step& step : GetParam().steps) {
        // Looked up with at(), so a step that names a page not inserted yet throws and fails the
        // test.
        quint32 relative = step.relativeTo ? ids.at(step.relativeTo) : 0;
        quint32 id = view.insertPage(step.order, relative, true, true);
        ASSERT_NE(id, 0u);
        view.setTabText(id, QString(QChar(label)));
        // Stores the id under the current letter and moves on to the next, so later steps can
        // refer to this page.
        ids[label++] = id;
    }
    EXPECT_EQ(tabOrder(view), QString(GetParam().expected));
    EXPECT_EQ(view.pageCount(), static_cast<int>(GetParam().steps.size()));
}

// Each expected string is the book read from front to back. "Mixed" grows as A, BA, BCA, BCDA,
// BCDAE and BFCDAE. In "Next" both B and C go directly behind A, so the later one ends up nearer
// to it: ACB.
INSTANTIATE_TEST_SUITE_P(
    Orders, InsertOrder,
    ::testing::Values(
        OrderCase{"First", {{Order::First, 0}, {Order::First, 0}, {Order::First, 0}}, "CBA"},
        OrderCase{"Last", {{Order::Last, 0}, {Order::Last, 0}, {Order::Last, 0}}, "ABC"},
        OrderCase{"Next", {{Order::Last, 0}, {Order::Next, 'A'}, {Order::Next, 'A'}}, "ACB"},
        OrderCase{"NextOfLast", {{Order::Last, 0}, {Order::Next, 'A'}, {Order::Next, 'B'}}, "ABC"},
        OrderCase{"Prev", {{Order::Last, 0}, {Order::Prev, 'A'}, {Order::Prev, 'A'}}, "BCA"},
        OrderCase{"PrevOfFirst", {{Order::Last, 0}, {Order::Prev, 'A'}, {Order::Prev, 'B'}}, "CBA"},
        OrderCase{"Mixed",
                  {{Order::Last, 0},
                   {Order::First, 0},
                   {Order::Next, 'B'},
                   {Order::Prev, 'A'},
                   {Order::Last, 0},
                   {Order::Prev, 'C'}},
                  "BFCDAE"},
        // Components behind each other, then two pages each in front of all.
        OrderCase{"ComponentsThenFront",
                  {{Order::Last, 0}, {Order::Last, 0}, {Order::First, 0}, {Order::First, 0}},
                  "DCAB"}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(InsertPage, IdsAreUniqueAndNonZero) {
    TestBook view;
    QList<quint32> ids = appendPages(view, 35);
    view.deletePage(ids[3]);
    view.deletePage(ids[20]);
    // The higher index goes first; removing 3 first would move the page at 20 down to 19.
    ids.removeAt(20);
    ids.removeAt(3);
    ids.append(appendPages(view, 2));
    // 33 remaining pages and 2 new ones make 35. Any id given out twice among them would make the
    // set smaller.
    std::set<quint32> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), 35u);
    EXPECT_EQ(unique.count(0u), 0u);
    EXPECT_EQ(view.pageIds(), ids);
}

TEST(InsertPage, FailsForUnknownNeighbour) {
    TestBook view;
    quint32 a = view.insertPage(Order::Last, 0, true, true);
    quint32 gone = view.insertPage(Order::Last, 0, true, true);
    view.deletePage(gone);
    for (Order order : {Order::Next, Order::Prev})
        for (quint32 relative : {0u, gone, a + 1000})
            EXPECT_EQ(view.insertPage(order, relative, true, true), 0u) << relative;
    EXPECT_EQ(view.pageIds(), QList<quint32>{a});
}

TEST(InsertPage, FirstAndLastIgnoreTheNeighbour) {
    TestBook view;
    // Neither number is the id of a page here, yet both inserts succeed.
    quint32 a = view.insertPage(Order::Last, 12345, true, true);
    quint32 b = view.insertPage(Order::First, 999, false, false);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_EQ(view.pageIds(), (QList<quint32>{b, a}));
}

TEST(Turning, FirstPageBecomesTopAndLaterOnesDoNot) {
    TestBook view;
    EXPECT_EQ(view.topPage(), 0u);
    quint32 a = view.insertPage(Order::Last, 0, true, true);
    EXPECT_EQ(view.topPage(), a);
    view.insertPage(Order::First, 0, true, true);
    view.insertPage(Order::Last, 0, true, true);
    EXPECT_EQ(view.topPage(), a);
    using Turn = std::pair<quint32, quint32>;
    // The first page counts as a turn from 0, no page. The two later inserts send nothing, even
    // the one placed in front of the top page.
    EXPECT_EQ(view.selections, (std::vector<Turn>{{0u, a}}));
}

TEST(Turning, TurnToPageSignalsEachTurn) {
    TestBook view;
    QList<quint32> ids = appendPages(view, 3);
    // Removes the turn from 0 to ids[0] that inserting the first page logged.
    view.selections.clear();

    EXPECT_TRUE(view.turnToPage(ids[2]));
    EXPECT_EQ(view.topPage(), ids[2]);
    EXPECT_TRUE(view.turnToPage(ids[1]));
    // A turn to an id that is not in the book returns false, keeps the top page and is missing
    // from the selections below.
    EXPECT_FALSE(view.turnToPage(0));
    EXPECT_FALSE(view.turnToPage(ids[2] + 100));
    EXPECT_EQ(view.topPage(), ids[1]);

    using Turn = std::pair<quint32, quint32>;
    EXPECT_EQ(view.selections, (std::vector<Turn>{{ids[0], ids[2]}, {ids[2], ids[1]}}));
}

// Checks both sides of each page window, the window's own visibility and that of its Qt widget, as
// each page comes to the top in turn.
TEST(Turning, OnlyTheTopPageWindowIsShownAndSizedToThePageArea) {
    TestBook view;
    QList<quint32> ids = appendPages(view, 3);
    QList<HWND> pages;
    for (quint32 id : ids)
        pages.append(view.setPageWindow(id, "page"));
    view.show();
    for (int top = 0; top < 3; ++top) {
        view.turnToPage(ids[top]);
        ASSERT_NE(view.pageWidget(ids[top]), nullptr);
        // Being a child of the view puts the widget's geometry in the view's coordinates, so it
        // can be compared with pageRect directly.
        EXPECT_EQ(view.pageWidget(ids[top])->parentWidget(), view.widget());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(WinIsWindowVisible(pages[i]) != FALSE, i == top) << top << i;
            // Pages that are not on top may have no widget, so theirs is checked only if there is
            // one.
            if (QWidget* widget = view.pageWidget(ids[i])) {
                EXPECT_EQ(widget->isVisible(), i == top) << top << i;
            }
        }
        EXPECT_EQ(view.pageWidget(ids[top])->geometry(), view.pageRect());
    }
    view.resize(500, 400);
    // The loop left page 2 on top, and its window has to follow the new size without another turn.
    EXPECT_EQ(view.pageWidget(ids[2])->geometry(), view.pageRect());
    EXPECT_GT(view.pageRect().width(), 0);
    EXPECT_TRUE(view.view().rect().contains(view.pageRect()));
}

// Page 0 is on top throughout until the last turn, so its window is the visible one and a window
// given to page 1 stays hidden.
TEST(PageWindow, OneWindowBelongsToOnePageAndAReplacedOneIsHidden) {
    TestBook view;
    view.show();
    QList<quint32> ids = appendPages(view, 2);
    const HWND first = view.setPageWindow(ids[0], "first");
    const HWND second = view.setPageWindow(ids[0], "second");
    EXPECT_EQ(view.pageWindow(ids[0]), second);
    // The replaced window is hidden but its handle is still in use here: setting another does not
    // destroy it in this test.
    EXPECT_FALSE(WinIsWindowVisible(first));
    EXPECT_TRUE(WinIsWindowVisible(second));
    EXPECT_TRUE(view.pageWidget(ids[0])->isVisible());

    // Sent directly because setPageWindow would create a new window, and this moves an existing
    // one. Page 0 loses it, as a window belongs to one page at a time.
    WinSendMsg(view.hwnd(), BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids[1]), MPFROMHWND(second));
    EXPECT_EQ(view.pageWindow(ids[0]), NULLHANDLE);
    EXPECT_EQ(view.pageWindow(ids[1]), second);
    EXPECT_FALSE(WinIsWindowVisible(second)) << "its page is not on top";

    // A null handle takes the window off the page without putting another in its place, so the
    // turn below has nothing to show.
    WinSendMsg(view.hwnd(), BKM_SETPAGEWINDOWHWND, MPFROMLONG(ids[1]), MPFROMHWND(NULLHANDLE));
    EXPECT_EQ(view.pageWindow(ids[1]), NULLHANDLE);
    view.turnToPage(ids[1]);
    EXPECT_FALSE(WinIsWindowVisible(second));
}

TEST(PageWindow, AWindowDestroyedElsewhereIsForgotten) {
    TestBook view;
    view.show();
    QList<quint32> ids = appendPages(view, 2);
    // Destroyed by its handle, without telling the notebook. The page then has to report no
    // window, and turning, resizing and deleting must work without it.
    WinDestroyWindow(view.setPageWindow(ids[1], "gone soon"));
    EXPECT_EQ(view.pageWindow(ids[1]), NULLHANDLE);
    EXPECT_TRUE(view.turnToPage(ids[1]));
    view.resize(300, 300);
    EXPECT_TRUE(view.deletePage(ids[1]));
}

// Indices count from 0 in the book A to E, before the deletion.
struct DeleteCase {
    const char* name;
    int topIndex; // of five pages A..E
    int deleteIndex;
    const char* order; // afterwards
    char top;          // tab of the top page afterwards
};

void PrintTo(const DeleteCase& c, std::ostream* os) {
    *os << c.name;
}

class DeletePage : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(DeletePage, RemovesThePageAndTurnsAwayFromIt) {
    TestBook view;
    view.show();
    QList<quint32> ids;
    // QByteArray iterates over its five letters only; a plain string literal would add a sixth
    // page for the terminating zero.
    for (char c : QByteArray("ABCDE")) {
        ids.append(view.insertPage(Order::Last, 0, true, true));
        view.setTabText(ids.back(), QString(QChar(c)));
        // Builds a one-letter, zero-terminated string, since setPageWindow takes a C string and c
        // is a single char.
        view.setPageWindow(ids.back(), QByteArray(1, c).constData());
    }
    const DeleteCase& c = GetParam();
    view.turnToPage(ids[c.topIndex]);
    // Fetched before the deletion, as afterwards the page can no longer be asked for its window.
    const HWND doomed = view.pageWindow(ids[c.deleteIndex]);
    view.selections.clear();

    EXPECT_TRUE(view.deletePage(ids[c.deleteIndex]));
    EXPECT_EQ(tabOrder(view), QString(c.order));
    EXPECT_EQ(view.tabText(view.topPage()), QString(QChar(c.top)));
    EXPECT_FALSE(WinIsWindowVisible(doomed));
    EXPECT_TRUE(view.pageWidget(view.topPage())->isVisible());
    // Deleting the top page forces a turn to another one, which is reported once. Deleting any
    // other page is no turn.
    EXPECT_EQ(view.selections.size(), c.topIndex == c.deleteIndex ? 1u : 0u);
    // The id is dead after the first deletion: a second one fails and its text reads as empty.
    EXPECT_FALSE(view.deletePage(ids[c.deleteIndex]));
    EXPECT_EQ(view.tabText(ids[c.deleteIndex]), QString());
}

// The page behind the deleted top page takes over, C giving way to D. At the end there is none
// behind, so E gives way to D in front of it. In "OtherPage" D goes and B stays on top.
INSTANTIATE_TEST_SUITE_P(Cases, DeletePage,
                         ::testing::Values(DeleteCase{"TopInMiddle", 2, 2, "ABDE", 'D'},
                                           DeleteCase{"TopAtFront", 0, 0, "BCDE", 'B'},
                                           DeleteCase{"TopAtEnd", 4, 4, "ABCD", 'D'},
                                           DeleteCase{"OtherPage", 1, 3, "ABCE", 'B'}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(DeletePage, DeletingTheLastPageLeavesNoTop) {
    TestBook view;
    quint32 only = view.insertPage(Order::Last, 0, true, true);
    view.selections.clear();
    EXPECT_TRUE(view.deletePage(only));
    EXPECT_EQ(view.topPage(), 0u);
    EXPECT_EQ(view.pageCount(), 0);
    // An ASSERT because the next line reads element 0. Emptying the book is reported as a turn to
    // 0.
    ASSERT_EQ(view.selections.size(), 1u);
    EXPECT_EQ(view.selections[0].second, 0u);
    // An empty book still turns nowhere and paints.
    EXPECT_FALSE(view.turnToPage(only));
    view.view().grab();
}

TEST(Texts, EachPageKeepsItsOwnTexts) {
    TestBook view;
    QList<quint32> ids = appendPages(view, 3);
    view.setTabText(ids[1], "Middle tab");
    view.setStatusText(ids[1], "Middle status");
    EXPECT_EQ(view.tabText(ids[0]), "Tab 1");
    EXPECT_EQ(view.tabText(ids[1]), "Middle tab");
    EXPECT_EQ(view.tabText(ids[2]), "Tab 3");
    EXPECT_EQ(view.statusText(ids[0]), "Status 1");
    EXPECT_EQ(view.statusText(ids[1]), "Middle status");
    EXPECT_EQ(view.statusText(ids[2]), "Status 3");
    // Unknown pages have no texts and setting theirs changes nothing.
    view.setTabText(999, "nowhere");
    // The earlier set did not create a page: the unknown id has no text, and the joined tabs show
    // just the three pages.
    EXPECT_EQ(view.tabText(999), QString());
    EXPECT_EQ(tabOrder(view), "Tab 1Middle tabTab 3");
}

TEST(TabSize, DefaultFollowsTheFontUntilSet) {
    TestBook view;
    // Asked before the notebook has a widget, and after.
    view.setFont("8.Helv");
    // Without a set size the notebook works one out from the font, so a larger font has to give a
    // larger tab in both directions.
    QSize smallDefault = view.majorTabSize();
    view.setFont("20.Helv");
    QSize largeDefault = view.majorTabSize();
    EXPECT_GT(largeDefault.height(), smallDefault.height());
    EXPECT_GT(largeDefault.width(), smallDefault.width());
    EXPECT_GT(smallDefault.height(), 11);
    view.show();
    EXPECT_EQ(view.majorTabSize(), largeDefault);
    // The view's own layout has to use the same size that the message reports.
    EXPECT_EQ(view.view().geometry().tab, largeDefault);

    // Once a size is set it wins, and the font change after it must not bring the default back.
    view.setMajorTabSize({125, 25});
    view.setFont("8.Helv");
    EXPECT_EQ(view.majorTabSize(), QSize(125, 25));
}

TEST(TabSize, TabsTakeTheSetSizeAndThePageMakesRoom) {
    TestBook view;
    view.resize(428, 352);
    QList<quint32> ids = appendPages(view, 3);
    view.setMajorTabSize({100, 25});
    QRect narrowTabsPage = view.pageRect();
    view.setMajorTabSize({125, 25});
    for (quint32 id : ids)
        EXPECT_EQ(view.tabRect(id).size(), QSize(125, 25));
    // QRect::bottom() is the last row inside the rectangle, so tabs that touch differ by one: a
    // tab at top 0 ends at 24 and the next begins at 25.
    EXPECT_EQ(view.tabRect(ids[1]).top(), view.tabRect(ids[0]).bottom() + 1);
    // Tabs grow from 100 to 125 wide in a view of fixed width, and the page gives up exactly those
    // 25 pixels.
    EXPECT_EQ(view.pageRect().width(), narrowTabsPage.width() - 25);
    EXPECT_LE(view.pageRect().right(), view.tabRect(ids[0]).left());
    EXPECT_TRUE(view.view().rect().contains(view.tabRect(ids[0])));
}

TEST(TabSize, MinorPagesHaveNoTab) {
    TestBook view;
    quint32 major = view.insertPage(Order::Last, 0, true, true);
    quint32 minor = view.insertPage(Order::Last, 0, false, true);
    EXPECT_FALSE(view.tabRect(major).isEmpty());
    // A minor page is part of the book but takes no place in the tab column, so its rectangle is
    // empty even with room to spare.
    EXPECT_TRUE(view.tabRect(minor).isEmpty());
}

} // namespace
