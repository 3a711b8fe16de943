// Page management: order, ids, texts, windows, turning and deletion.
#include "book_helpers.h"

#include <QLabel>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using Order = NotebookView::Order;

namespace {

struct Step {
    Order order;
    char relativeTo; // tab letter of an earlier page, or 0
};

struct OrderCase {
    const char* name;
    std::vector<Step> steps; // step i inserts the page with tab 'A' + i
    const char* expected;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class InsertOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(InsertOrder, PagesStandInBookOrder) {
    NotebookView view;
    std::map<char, quint32> ids;
    char label = 'A';
    for (const Step& step : GetParam().steps) {
        quint32 relative = step.relativeTo ? ids.at(step.relativeTo) : 0;
        quint32 id = view.insertPage(step.order, relative, true, true);
        ASSERT_NE(id, 0u);
        view.setTabText(id, QString(QChar(label)));
        ids[label++] = id;
    }
    EXPECT_EQ(tabOrder(view), QString(GetParam().expected));
    EXPECT_EQ(view.pageCount(), static_cast<int>(GetParam().steps.size()));
}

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
    NotebookView view;
    QList<quint32> ids = appendPages(view, 35);
    view.deletePage(ids[3]);
    view.deletePage(ids[20]);
    ids.removeAt(20);
    ids.removeAt(3);
    ids.append(appendPages(view, 2));
    std::set<quint32> unique(ids.begin(), ids.end());
    EXPECT_EQ(unique.size(), 35u);
    EXPECT_EQ(unique.count(0u), 0u);
    EXPECT_EQ(view.pageIds(), ids);
}

TEST(InsertPage, FailsForUnknownNeighbour) {
    NotebookView view;
    quint32 a = view.insertPage(Order::Last, 0, true, true);
    quint32 gone = view.insertPage(Order::Last, 0, true, true);
    view.deletePage(gone);
    for (Order order : {Order::Next, Order::Prev})
        for (quint32 relative : {0u, gone, a + 1000})
            EXPECT_EQ(view.insertPage(order, relative, true, true), 0u) << relative;
    EXPECT_EQ(view.pageIds(), QList<quint32>{a});
}

TEST(InsertPage, FirstAndLastIgnoreTheNeighbour) {
    NotebookView view;
    quint32 a = view.insertPage(Order::Last, 12345, true, true);
    quint32 b = view.insertPage(Order::First, 999, false, false);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_EQ(view.pageIds(), (QList<quint32>{b, a}));
}

TEST(Turning, FirstPageBecomesTopAndLaterOnesDoNot) {
    NotebookView view;
    QSignalSpy selected(&view, &NotebookView::pageSelected);
    EXPECT_EQ(view.topPage(), 0u);
    quint32 a = view.insertPage(Order::Last, 0, true, true);
    EXPECT_EQ(view.topPage(), a);
    view.insertPage(Order::First, 0, true, true);
    view.insertPage(Order::Last, 0, true, true);
    EXPECT_EQ(view.topPage(), a);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].value<quint32>(), 0u);
    EXPECT_EQ(selected[0][1].value<quint32>(), a);
}

TEST(Turning, TurnToPageSignalsEachTurn) {
    NotebookView view;
    QList<quint32> ids = appendPages(view, 3);
    QSignalSpy selected(&view, &NotebookView::pageSelected);

    EXPECT_TRUE(view.turnToPage(ids[2]));
    EXPECT_EQ(view.topPage(), ids[2]);
    EXPECT_TRUE(view.turnToPage(ids[1]));
    EXPECT_FALSE(view.turnToPage(0));
    EXPECT_FALSE(view.turnToPage(ids[2] + 100));
    EXPECT_EQ(view.topPage(), ids[1]);

    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected[0][0].value<quint32>(), ids[0]);
    EXPECT_EQ(selected[0][1].value<quint32>(), ids[2]);
    EXPECT_EQ(selected[1][0].value<quint32>(), ids[2]);
    EXPECT_EQ(selected[1][1].value<quint32>(), ids[1]);
}

TEST(Turning, OnlyTheTopPageWidgetIsShownAndSizedToThePageArea) {
    NotebookView view;
    view.resize(428, 352);
    QList<quint32> ids = appendPages(view, 3);
    QList<QLabel*> labels;
    for (quint32 id : ids) {
        auto* label = new QLabel("page");
        view.setPageWidget(id, label);
        EXPECT_EQ(label->parentWidget(), &view);
        EXPECT_EQ(view.pageWidget(id), label);
        labels.append(label);
    }
    view.show();
    for (int top = 0; top < 3; ++top) {
        view.turnToPage(ids[top]);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(labels[i]->isVisible(), i == top) << top << i;
        EXPECT_EQ(labels[top]->geometry(), view.pageRect());
    }
    view.resize(500, 400);
    EXPECT_EQ(labels[2]->geometry(), view.pageRect());
    EXPECT_GT(view.pageRect().width(), 0);
    EXPECT_TRUE(view.rect().contains(view.pageRect()));
}

TEST(PageWidget, ReplacingDetachingAndMovingAWidget) {
    NotebookView view;
    view.show();
    QList<quint32> ids = appendPages(view, 2);
    auto* first = new QLabel("first");
    auto* second = new QLabel("second");
    view.setPageWidget(ids[0], first);
    view.setPageWidget(ids[0], second);
    EXPECT_EQ(view.pageWidget(ids[0]), second);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());

    // One widget belongs to one page at a time.
    view.setPageWidget(ids[1], second);
    EXPECT_EQ(view.pageWidget(ids[0]), nullptr);
    EXPECT_FALSE(second->isVisible());

    view.setPageWidget(ids[1], nullptr);
    EXPECT_EQ(view.pageWidget(ids[1]), nullptr);
    view.turnToPage(ids[1]);
    EXPECT_FALSE(second->isVisible());
}

TEST(PageWidget, AWidgetDeletedElsewhereIsForgotten) {
    NotebookView view;
    view.show();
    QList<quint32> ids = appendPages(view, 2);
    auto* label = new QLabel("gone soon");
    view.setPageWidget(ids[1], label);
    delete label;
    EXPECT_EQ(view.pageWidget(ids[1]), nullptr);
    EXPECT_TRUE(view.turnToPage(ids[1]));
    view.resize(300, 300);
    EXPECT_TRUE(view.deletePage(ids[1]));
}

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
    NotebookView view;
    view.show();
    QList<quint32> ids;
    for (char c : QByteArray("ABCDE")) {
        ids.append(view.insertPage(Order::Last, 0, true, true));
        view.setTabText(ids.back(), QString(QChar(c)));
        view.setPageWidget(ids.back(), new QLabel(QString(QChar(c))));
    }
    const DeleteCase& c = GetParam();
    view.turnToPage(ids[c.topIndex]);
    QWidget* doomed = view.pageWidget(ids[c.deleteIndex]);
    QSignalSpy selected(&view, &NotebookView::pageSelected);

    EXPECT_TRUE(view.deletePage(ids[c.deleteIndex]));
    EXPECT_EQ(tabOrder(view), QString(c.order));
    EXPECT_EQ(view.tabText(view.topPage()), QString(QChar(c.top)));
    EXPECT_FALSE(doomed->isVisible());
    EXPECT_TRUE(view.pageWidget(view.topPage())->isVisible());
    EXPECT_EQ(selected.count(), c.topIndex == c.deleteIndex ? 1 : 0);
    EXPECT_FALSE(view.deletePage(ids[c.deleteIndex]));
    EXPECT_EQ(view.tabText(ids[c.deleteIndex]), QString());
}

INSTANTIATE_TEST_SUITE_P(Cases, DeletePage,
                         ::testing::Values(DeleteCase{"TopInMiddle", 2, 2, "ABDE", 'D'},
                                           DeleteCase{"TopAtFront", 0, 0, "BCDE", 'B'},
                                           DeleteCase{"TopAtEnd", 4, 4, "ABCD", 'D'},
                                           DeleteCase{"OtherPage", 1, 3, "ABCE", 'B'}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(DeletePage, DeletingTheLastPageLeavesNoTop) {
    NotebookView view;
    quint32 only = view.insertPage(Order::Last, 0, true, true);
    QSignalSpy selected(&view, &NotebookView::pageSelected);
    EXPECT_TRUE(view.deletePage(only));
    EXPECT_EQ(view.topPage(), 0u);
    EXPECT_EQ(view.pageCount(), 0);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][1].value<quint32>(), 0u);
    // An empty book still turns nowhere and paints.
    EXPECT_FALSE(view.turnToPage(only));
    view.grab();
}

TEST(Texts, EachPageKeepsItsOwnTexts) {
    NotebookView view;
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
    EXPECT_EQ(view.tabText(999), QString());
    EXPECT_EQ(tabOrder(view), "Tab 1Middle tabTab 3");
}

TEST(TabSize, DefaultFollowsTheFontUntilSet) {
    NotebookView view;
    QFont small = view.font();
    small.setPixelSize(10);
    view.setFont(small);
    QSize smallDefault = view.majorTabSize();
    QFont large = small;
    large.setPixelSize(20);
    view.setFont(large);
    QSize largeDefault = view.majorTabSize();
    EXPECT_GT(largeDefault.height(), smallDefault.height());
    EXPECT_GT(largeDefault.width(), smallDefault.width());
    EXPECT_GT(smallDefault.height(), QFontMetrics(small).height());

    view.setMajorTabSize({125, 25});
    view.setFont(small);
    EXPECT_EQ(view.majorTabSize(), QSize(125, 25));
}

TEST(TabSize, TabsTakeTheSetSizeAndThePageMakesRoom) {
    NotebookView view;
    view.resize(428, 352);
    QList<quint32> ids = appendPages(view, 3);
    view.setMajorTabSize({100, 25});
    QRect narrowTabsPage = view.pageRect();
    view.setMajorTabSize({125, 25});
    for (quint32 id : ids)
        EXPECT_EQ(view.tabRect(id).size(), QSize(125, 25));
    EXPECT_EQ(view.tabRect(ids[1]).top(), view.tabRect(ids[0]).bottom() + 1);
    EXPECT_EQ(view.pageRect().width(), narrowTabsPage.width() - 25);
    EXPECT_LE(view.pageRect().right(), view.tabRect(ids[0]).left());
    EXPECT_TRUE(view.rect().contains(view.tabRect(ids[0])));
}

TEST(TabSize, MinorPagesHaveNoTab) {
    NotebookView view;
    quint32 major = view.insertPage(Order::Last, 0, true, true);
    quint32 minor = view.insertPage(Order::Last, 0, false, true);
    EXPECT_FALSE(view.tabRect(major).isEmpty());
    EXPECT_TRUE(view.tabRect(minor).isEmpty());
}

} // namespace
