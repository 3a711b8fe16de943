// Where the parts of the notebook stand: binding on the left, the top page,
// back pages below and to the right of it, the major tab column beyond them.
#include "notebook_geometry.h"
#include "notebook_view.h"

#include <QFontMetrics>

#include <algorithm>

using namespace notebook;

NotebookView::Geometry NotebookView::geometry() const {
    Geometry g;
    QSize tab = majorTabSize();
    int backDepth = kBackPages * kBackStep;
    int pageRight = width() - kRightMargin - tab.width() - backDepth;
    int pageBottom = height() - kBottomMargin - backDepth;
    g.page = QRect(QPoint(kBindingWidth, kTopMargin), QPoint(pageRight - 1, pageBottom - 1));
    if (g.page.width() < 0 || g.page.height() < 0)
        g.page.setSize(g.page.size().expandedTo(QSize(0, 0)));

    QRect inner = g.page.adjusted(kBevel, kBevel, -kBevel, -kBevel);
    int rowHeight = std::max(kButtonSize, QFontMetrics(font()).height() + 4);
    int rowTop = inner.bottom() - kInnerMargin - rowHeight + 1;
    int buttonTop = rowTop + (rowHeight - kButtonSize) / 2;
    g.forward =
        QRect(inner.right() - kInnerMargin - kButtonSize + 1, buttonTop, kButtonSize, kButtonSize);
    g.back = g.forward.translated(-kButtonSize - kButtonGap, 0);

    int left = inner.left() + kHoleMargin;
    g.status =
        QRect(QPoint(left, rowTop), QPoint(g.back.left() - kInnerMargin, rowTop + rowHeight - 1));
    g.pageArea = QRect(QPoint(left, inner.top() + kInnerMargin),
                       QPoint(inner.right() - kInnerMargin, rowTop - kInnerMargin - 1));

    int columnLeft = pageRight + backDepth;
    int columnTop = g.page.top() + kTabTopOffset;
    int columnBottom = pageBottom - 1;
    g.tabColumn =
        QRect(QPoint(columnLeft, columnTop), QPoint(columnLeft + tab.width() - 1, columnBottom));

    int tabCount = static_cast<int>(majorIndexes().size());
    int available = g.tabColumn.height();
    g.tabRows = std::max(0, available / tab.height());
    if (tabCount > g.tabRows) {
        int arrowTop = columnBottom - kArrowSize + 1;
        g.tabsUp = QRect(columnLeft, arrowTop, kArrowSize, kArrowSize);
        g.tabsDown = g.tabsUp.translated(kArrowSize + kButtonGap, 0);
        g.tabRows = std::max(0, (available - kArrowSize - kButtonGap) / tab.height());
    }
    // A book too small for its parts shows empty ones rather than inverted.
    for (QRect* r : {&g.pageArea, &g.status, &g.tabColumn})
        if (r->isEmpty())
            *r = QRect(r->topLeft(), QSize(0, 0));
    return g;
}

QRect NotebookView::tabScrollRect(Qt::ArrowType arrow) const {
    Geometry g = geometry();
    return arrow == Qt::UpArrow ? g.tabsUp : arrow == Qt::DownArrow ? g.tabsDown : QRect();
}

QRect NotebookView::pageRect() const {
    return geometry().pageArea;
}
QRect NotebookView::statusRect() const {
    return geometry().status;
}
QRect NotebookView::backButtonRect() const {
    return geometry().back;
}
QRect NotebookView::forwardButtonRect() const {
    return geometry().forward;
}

std::vector<int> NotebookView::majorIndexes() const {
    std::vector<int> indexes;
    for (int i = 0; i < pageCount(); ++i)
        if (pages_[i].major)
            indexes.push_back(i);
    return indexes;
}

// The major tab a page belongs to: its own, or the nearest one before it.
int NotebookView::sectionTab(int pageIndex) const {
    for (int i = std::min(pageIndex, pageCount() - 1); i >= 0; --i)
        if (pages_[i].major)
            return i;
    return -1;
}

QRect NotebookView::visibleTabRect(int row, const Geometry& g) const {
    int shown = row - firstTabRow_;
    if (shown < 0 || shown >= g.tabRows)
        return {};
    QSize tab = majorTabSize();
    return {g.tabColumn.left(), g.tabColumn.top() + shown * tab.height(), tab.width(),
            tab.height()};
}

QRect NotebookView::tabRect(quint32 id) const {
    int index = indexOf(id);
    if (index < 0 || !pages_[index].major)
        return {};
    std::vector<int> majors = majorIndexes();
    auto row = std::find(majors.begin(), majors.end(), index) - majors.begin();
    return visibleTabRect(static_cast<int>(row), geometry());
}

quint32 NotebookView::tabAt(QPoint pos) const {
    Geometry g = geometry();
    std::vector<int> majors = majorIndexes();
    for (int row = 0; row < static_cast<int>(majors.size()); ++row)
        if (visibleTabRect(row, g).contains(pos))
            return pages_[majors[row]].id;
    return 0;
}

NotebookView::Part NotebookView::partAt(QPoint pos) const {
    Geometry g = geometry();
    if (g.back.contains(pos))
        return Part::Back;
    if (g.forward.contains(pos))
        return Part::Forward;
    if (g.tabsUp.contains(pos))
        return Part::TabsUp;
    if (g.tabsDown.contains(pos))
        return Part::TabsDown;
    return Part::None;
}

// The row of the tab a page stands under: its own or its section's.
int NotebookView::tabRowOf(quint32 id) const {
    int section = sectionTab(indexOf(id));
    if (section < 0)
        return -1;
    std::vector<int> majors = majorIndexes();
    return static_cast<int>(std::find(majors.begin(), majors.end(), section) - majors.begin());
}

int NotebookView::cursorRow() const {
    return tabRowOf(cursorTab());
}

quint32 NotebookView::cursorTab() const {
    if (isMajor(cursor_))
        return cursor_;
    int row = tabRowOf(top_);
    return row < 0 ? 0 : pages_[majorIndexes()[row]].id;
}

// Scrolls the tab column so that the top page's tab is in view.
void NotebookView::scrollTabsToTop() {
    scrollTabIntoView(tabRowOf(top_));
}

void NotebookView::scrollTabIntoView(int row) {
    Geometry g = geometry();
    int count = static_cast<int>(majorIndexes().size());
    if (row >= 0 && row < firstTabRow_)
        firstTabRow_ = row;
    if (row >= 0 && g.tabRows > 0 && row >= firstTabRow_ + g.tabRows)
        firstTabRow_ = row - g.tabRows + 1;
    firstTabRow_ = std::clamp(firstTabRow_, 0, std::max(0, count - g.tabRows));
}

void NotebookView::scrollTabs(int rows) {
    Geometry g = geometry();
    int count = static_cast<int>(majorIndexes().size());
    firstTabRow_ = std::clamp(firstTabRow_ + rows, 0, std::max(0, count - g.tabRows));
    update();
}
