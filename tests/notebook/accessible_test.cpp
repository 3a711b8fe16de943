// What a screen reader is told of the notebook: a page tab list named after
// the top page, whose children are the major tabs.
#include "book_helpers.h"

#include <QAccessible>
#include <gtest/gtest.h>

namespace {

class Accessible : public ::testing::Test {
  protected:
    void SetUp() override {
        view.resize(428, 352);
        view.setMajorTabSize({125, 25});
        ids = appendPages(view, 4);
        view.turnToPage(ids[1]);
    }

    TestBook view;
    QList<quint32> ids;
};

TEST_F(Accessible, TextsFollowTheTopPage) {
    view.turnToPage(ids[3]);
    QAccessibleInterface* book = QAccessible::queryAccessibleInterface(view.widget());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->text(QAccessible::Name), "Tab 4");
    EXPECT_EQ(book->text(QAccessible::Description), "Status 4");

    view.setTabText(ids[3], "Renamed");
    view.setStatusText(ids[3], "New status");
    EXPECT_EQ(book->text(QAccessible::Name), "Renamed");
    EXPECT_EQ(book->text(QAccessible::Description), "New status");
    view.turnToPage(ids[0]);
    EXPECT_EQ(book->text(QAccessible::Name), "Tab 1");
}

TEST_F(Accessible, TabsAreAccessiblePageTabs) {
    quint32 minor = view.insertPage(Order::Last, 0, false, true);
    view.show();
    QAccessibleInterface* book = QAccessible::queryAccessibleInterface(view.widget());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->role(), QAccessible::PageTabList);
    ASSERT_EQ(book->childCount(), 4); // the minor page has no tab
    for (int i = 0; i < 4; ++i) {
        QAccessibleInterface* tab = book->child(i);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), view.tabText(ids[i]));
        EXPECT_EQ(tab->state().selected, i == 1);
        EXPECT_EQ(book->indexOfChild(tab), i);
        EXPECT_EQ(tab->parent(), book);
        QRect local = view.tabRect(ids[i]);
        EXPECT_EQ(tab->rect(), QRect(view.view().mapToGlobal(local.topLeft()), local.size()));
    }
    QPoint third = view.view().mapToGlobal(view.tabRect(ids[2]).center());
    EXPECT_EQ(book->childAt(third.x(), third.y()), book->child(2));

    // Pressing a tab turns to its page.
    QAccessibleActionInterface* action = book->child(3)->actionInterface();
    ASSERT_NE(action, nullptr);
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(view.topPage(), ids[3]);
    EXPECT_TRUE(book->child(3)->state().selected);

    // A deleted page's tab goes away and its old interface turns invalid.
    QAccessibleInterface* first = book->child(0);
    view.deletePage(ids[0]);
    EXPECT_FALSE(first->isValid());
    EXPECT_EQ(book->childCount(), 3);
    EXPECT_EQ(book->child(0)->text(QAccessible::Name), "Tab 2");
    view.deletePage(minor);
}

// Between the notebook's end and its widget's deletion, which waits for
// the toolkit's loop, a screen reader may still ask: the answers come from
// the book the widget shares, never from freed memory.
TEST_F(Accessible, AViewAwaitingDeletionStillAnswers) {
    view.show();
    QAccessibleInterface* book = QAccessible::queryAccessibleInterface(view.widget());
    ASSERT_NE(book, nullptr);
    QAccessibleInterface* tab = book->child(2);
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(WinDestroyWindow(view.hwnd()));
    EXPECT_EQ(book->childCount(), 4);
    EXPECT_EQ(tab->text(QAccessible::Name), "Tab 3");
    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(book->text(QAccessible::Name), "Tab 2") << "no window left to turn it";
}

} // namespace
