// The look: what the top page's tab and status line show, and a screenshot
// of the program's notebook for a person to view.
#include "book_helpers.h"

#include <QImage>
#include <QPaintEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const QColor kPage{230, 225, 180};
const QColor kTab{170, 190, 230};

class Look : public ::testing::Test {
  protected:
    void SetUp() override {
        view.resize(428, 352);
        view.setMajorTabSize({125, 25});
        view.setPageBackground(kPage);
        view.setMajorTabBackground(kTab);
        ids = appendPages(view, 4);
        view.turnToPage(ids[1]);
    }

    QImage image() { return view.view().grab().toImage(); }

    TestBook view;
    QList<quint32> ids;
};

// Between the page area and a tab: page colour all the way for the top
// page's tab, an edge for a tab behind.
int edgesBetweenPageAndTab(const QImage& img, const QRect& page, const QRect& tab) {
    int edges = 0;
    int y = tab.center().y();
    for (int x = page.right() + 1; x < tab.left() + 3; ++x)
        if (img.pixelColor(x, y) != kPage)
            ++edges;
    return edges;
}

TEST_F(Look, TheTopTabJoinsThePage) {
    QImage img = image();
    QRect page = view.pageRect();
    EXPECT_EQ(edgesBetweenPageAndTab(img, page, view.tabRect(ids[1])), 0);
    EXPECT_GT(edgesBetweenPageAndTab(img, page, view.tabRect(ids[2])), 0);
    EXPECT_EQ(img.pixelColor(view.tabRect(ids[2]).center() + QPoint(40, 0)), kTab);
    EXPECT_EQ(img.pixelColor(view.tabRect(ids[1]).center() + QPoint(40, 0)), kPage);
}

TEST_F(Look, TabTextIsDrawnInTheTabForeground) {
    view.setMajorTabForeground(QColor(200, 0, 0));
    QImage img = image();
    QRect tab = view.tabRect(ids[2]);
    int red = 0;
    for (int y = tab.top(); y <= tab.bottom(); ++y)
        for (int x = tab.left(); x < tab.center().x(); ++x)
            if (img.pixelColor(x, y).red() > 150 && img.pixelColor(x, y).green() < 100)
                ++red;
    EXPECT_GT(red, 5); // left-aligned text in the left half
}

TEST_F(Look, FocusShowsACursorOnTheTopTab) {
    view.show();
    view.view().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.view().window()));
    QRect tab = view.tabRect(ids[1]);
    view.view().clearFocus();
    QImage plain = image().copy(tab);
    view.view().setFocus();
    ASSERT_TRUE(view.view().hasFocus());
    QImage focused = image().copy(tab);
    EXPECT_NE(plain, focused);
    // Only the top page's tab carries the cursor.
    QImage otherFocused = image().copy(view.tabRect(ids[2]));
    view.view().clearFocus();
    EXPECT_EQ(image().copy(view.tabRect(ids[2])), otherFocused);
}

// Records the regions the view is asked to paint.
class PaintWatch : public QObject {
  public:
    QList<QRect> painted;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted.append(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

TEST_F(Look, AChangeOfFocusPaintsOnlyTheCursorsTab) {
    view.show();
    view.view().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.view().window()));
    view.view().clearFocus();
    QCoreApplication::processEvents();
    PaintWatch watch;
    view.view().installEventFilter(&watch);
    for (bool focus : {true, false}) {
        SCOPED_TRACE(focus ? "focus in" : "focus out");
        watch.painted.clear();
        if (focus)
            view.view().setFocus();
        else
            view.view().clearFocus();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(watch.painted, QList<QRect>{view.tabRect(ids[1])});
    }
    view.view().removeEventFilter(&watch);
}

TEST_F(Look, StatusLineShowsTheTopPagesTextWhenItsPageHasOne) {
    QRect status = view.statusRect();
    ASSERT_FALSE(status.isEmpty());
    QImage withText = image().copy(status);
    view.setStatusText(ids[1], QString());
    QImage empty = image().copy(status);
    EXPECT_NE(withText, empty);

    quint32 silent = view.insertPage(Order::Last, 0, true, false);
    view.setStatusText(silent, "Not shown");
    view.turnToPage(silent);
    EXPECT_EQ(image().copy(status), empty);
}

// A notebook like the program's: two about pages in front of the
// component pages, each page a text window of its own.
std::unique_ptr<TestBook> programBook(int components) {
    auto book = std::make_unique<TestBook>();
    book->setFont("8.Tms Rmn");
    for (int i = 1; i <= components; ++i) {
        quint32 id = book->insertPage(Order::Last, 0, true, true);
        const std::string text = "Filename: COMP" + std::to_string(i) + ".SYS";
        book->setPageWindow(id, text.c_str());
        book->setStatusText(id, QString("Component number %1").arg(i));
        book->setMajorTabSize({125, 25});
        book->setTabText(id, QString("Component %1 with a long tab label").arg(i));
        book->turnToPage(id);
    }
    for (const char* about : {"About Birchgate", "About Quindle"}) {
        quint32 id = book->insertPage(Order::First, 0, true, true);
        book->setPageWindow(id, about);
        book->setStatusText(id, about);
        book->setTabText(id, about);
        book->turnToPage(id);
    }
    return book;
}

// Shots of the program's notebook (two about pages, 33 component pages):
// opened, on the first component page with the keyboard focus, on the last.
// Each page looks its own, and the focus shows only on the cursor's tab.
TEST(Screenshot, ProgramNotebookIsWrittenToTheBuildFolder) {
    std::unique_ptr<TestBook> book = programBook(33);
    book->show();
    NotebookView* view = book->widget();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    struct Shot {
        const char* name;
        int page;
        bool focus;
    };
    std::vector<QImage> shots;
    for (Shot shot : {Shot{"notebook.png", 0, false}, Shot{"notebook_component.png", 2, true},
                      Shot{"notebook_last.png", 34, false}}) {
        book->turnToPage(book->pageIds().at(shot.page));
        view->clearFocus();
        const QImage unfocused = view->grab().toImage();
        if (shot.focus)
            view->setFocus();
        const QImage image = view->grab().toImage();
        ASSERT_EQ(image.size(), QSize(428, 352));
        const QRect cursorTab = view->tabRect(view->cursorTab());
        int changed = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != unfocused.pixel(x, y)) {
                    ++changed;
                    outside += !cursorTab.contains(x, y);
                }
        EXPECT_EQ(changed > 0, shot.focus) << shot.name;
        EXPECT_EQ(outside, 0) << shot.name << ": the focus shows on the cursor's tab only";
        for (const QImage& before : shots)
            EXPECT_NE(image, before) << shot.name << " looks like an earlier shot";
        shots.push_back(image);
        const QString path = QString(NOTEBOOK_SHOT_DIR) + "/" + shot.name;
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
}

} // namespace
