// Where the parts of the notebook stand, and the tab column's scrolling.
#include "notebook_geometry.h"

#include <QFontMetrics>

#include <algorithm>

namespace notebook {

// Turns a book, a widget size and a font into rectangles, and maps points and tab rows back to
// them. layOut computes the whole Geometry and the other functions read it, so a Geometry is valid
// only for the size, font, tab size and number of major tabs it was made from. Rows count major
// tabs only, not pages. The sole scroll state is firstTabRow in the book, which the scrolling
// functions keep between 0 and the last row that still fills the column.
QSize majorTabSize(const Book& book, const QFont& font) {
    if (book.tabSize.isValid())
        return book.tabSize;
    QFontMetrics fm(font);
    return {fm.averageCharWidth() * 14 + 12, fm.height() + 8};
}

Geometry layOut(const Book& book, QSize size, const QFont& font) {
    Geometry g;
    g.tab = majorTabSize(book, font);
    const QSize tab = g.tab;
    const int backDepth = kBackPages * kBackStep;
    // Worked from the right edge inwards: at width 428 with tabs 110 wide, 428 - 3 - 110 - 9 gives
    // 306. The page then covers x 20 to 305, since a QRect built from two points includes both.
    const int pageRight = size.width() - kRightMargin - tab.width() - backDepth;
    const int pageBottom = size.height() - kBottomMargin - backDepth;
    g.page = QRect(QPoint(kBindingWidth, kTopMargin), QPoint(pageRight - 1, pageBottom - 1));
    if (g.page.width() < 0 || g.page.height() < 0)
        g.page.setSize(g.page.size().expandedTo(QSize(0, 0)));

    const QRect inner = g.page.adjusted(kBevel, kBevel, -kBevel, -kBevel);
    // The row fits the taller of button and text, and the button is centred in it: a font 26 high
    // gives a row of 30 and puts the button 5 down.
    const int rowHeight = std::max(kButtonSize, QFontMetrics(font).height() + 4);
    const int rowTop = inner.bottom() - kInnerMargin - rowHeight + 1;
    const int buttonTop = rowTop + (rowHeight - kButtonSize) / 2;
    g.forward =
        QRect(inner.right() - kInnerMargin - kButtonSize + 1, buttonTop, kButtonSize, kButtonSize);
    g.back = g.forward.translated(-kButtonSize - kButtonGap, 0);

    const int left = inner.left() + kHoleMargin;
    g.status =
        QRect(QPoint(left, rowTop), QPoint(g.back.left() - kInnerMargin, rowTop + rowHeight - 1));
    g.pageArea = QRect(QPoint(left, inner.top() + kInnerMargin),
                       QPoint(inner.right() - kInnerMargin, rowTop - kInnerMargin - 1));

    const int columnLeft = pageRight + backDepth;
    const int columnTop = g.page.top() + kTabTopOffset;
    const int columnBottom = pageBottom - 1;
    g.tabColumn =
        QRect(QPoint(columnLeft, columnTop), QPoint(columnLeft + tab.width() - 1, columnBottom));

    const int tabCount = static_cast<int>(book.majorIndexes().size());
    const int available = g.tabColumn.height();
    g.tabRows = std::max(0, available / tab.height());
    // The arrows take room from the tabs, so the rows are counted again. With 100 pixels and tabs
    // 24 high, 4 rows fit; a fifth tab brings the arrows and leaves (100 - 14 - 2) / 24 = 3.
    if (tabCount > g.tabRows) {
        const int arrowTop = columnBottom - kArrowSize + 1;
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

// With firstTabRow 2, row 5 is the fourth shown and starts 3 tab heights below the column's top.
QRect visibleTabRect(const Book& book, const Geometry& g, int row) {
    const int shown = row - book.firstTabRow;
    if (shown < 0 || shown >= g.tabRows)
        return {};
    return {g.tabColumn.left(), g.tabColumn.top() + shown * g.tab.height(), g.tab.width(),
            g.tab.height()};
}

QRect tabRect(const Book& book, const Geometry& g, quint32 id) {
    const int index = book.indexOf(id);
    if (index < 0 || !book.pages[index].major)
        return {};
    const std::vector<int> majors = book.majorIndexes();
    // The page was checked to be major, so the search finds it, and its place in the list is its
    // row.
    const auto row = std::find(majors.begin(), majors.end(), index) - majors.begin();
    return visibleTabRect(book, g, static_cast<int>(row));
}

// Rows scrolled out of view have a null rectangle, which contains no point. Zero means no tab was
// hit.
quint32 tabAt(const Book& book, const Geometry& g, QPoint pos) {
    const std::vector<int> majors = book.majorIndexes();
    for (int row = 0; row < static_cast<int>(majors.size()); ++row)
        if (visibleTabRect(book, g, row).contains(pos))
            return book.pages[majors[row]].id;
    return 0;
}

// When all tabs fit, the arrow rectangles are empty and can't be hit.
Part partAt(const Geometry& g, QPoint pos) {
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

QRect tabTextArea(const QRect& tab) {
    return tab.adjusted(kTabTextMargin, 2, -kTabTextMargin, -2);
}

namespace {

// Ten tabs with 4 rows give 6, so that rows 6 to 9 fill the column.
int lastFirstRow(const Book& book, const Geometry& g) {
    const int count = static_cast<int>(book.majorIndexes().size());
    return std::max(0, count - g.tabRows);
}

} // namespace

// Scrolls no further than needed: from first row 0 with 4 rows in view, row 6 makes the first row
// 3. A negative row moves nothing by itself, but the final clamp still applies, closing the gap
// when the column has grown or tabs have gone.
void scrollTabIntoView(Book& book, const Geometry& g, int row) {
    if (row >= 0 && row < book.firstTabRow)
        book.firstTabRow = row;
    if (row >= 0 && g.tabRows > 0 && row >= book.firstTabRow + g.tabRows)
        book.firstTabRow = row - g.tabRows + 1;
    book.firstTabRow = std::clamp(book.firstTabRow, 0, lastFirstRow(book, g));
}

void scrollTabsToTop(Book& book, const Geometry& g) {
    scrollTabIntoView(book, g, book.tabRowOf(book.top));
}

// The keyboard cursor stays on a tab in view, the nearest one to where it
// was, so that the focus always shows.
void scrollTabs(Book& book, const Geometry& g, int rows) {
    book.firstTabRow = std::clamp(book.firstTabRow + rows, 0, lastFirstRow(book, g));
    const int row = book.cursorRow();
    if (row < 0 || g.tabRows <= 0)
        return;
    // The check above keeps the upper bound from falling below the lower, which std::clamp
    // requires. The bound may pass the last tab, but the result can't, as the row is a real one.
    const int inView = std::clamp(row, book.firstTabRow, book.firstTabRow + g.tabRows - 1);
    if (inView != row)
        book.cursor = book.pages[book.majorIndexes()[inView]].id;
}

} // namespace notebook
