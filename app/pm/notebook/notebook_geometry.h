// Where the parts of a notebook stand, from its book, its size and its
// font: the binding on the left, the top page, back pages below and to the
// right of it, the major tab column beyond them. Widget coordinates, from
// the top left.
#pragma once

#include "notebook_book.h"

#include <QFont>
#include <QRect>

namespace notebook {

inline constexpr int kBindingWidth = 20; // left of the page: the wire rings
inline constexpr int kTopMargin = 4;
inline constexpr int kRightMargin = 3;
inline constexpr int kBottomMargin = 3;
inline constexpr int kBackPages = 3; // page edges showing behind the top page
inline constexpr int kBackStep = 3;
inline constexpr int kBevel = 2;
inline constexpr int kHoleMargin = 16; // punched holes down the page's left side
inline constexpr int kInnerMargin = 4;
inline constexpr int kButtonSize = 20; // page buttons
inline constexpr int kButtonGap = 2;
inline constexpr int kArrowSize = 14; // tab scroll arrows
inline constexpr int kTabTopOffset = 6;
inline constexpr int kTabTextMargin = 6;
inline constexpr int kRingPitch = 14;

struct Geometry {
    QSize tab;       // the major tab size
    QRect page;      // the top page, bevel included
    QRect pageArea;  // where the page window goes
    QRect status;    // the status line
    QRect back;      // page button: previous page
    QRect forward;   // page button: next page
    QRect tabColumn; // the strip the major tabs stand in
    QRect tabsUp;    // tab scroll arrows; empty when all tabs fit
    QRect tabsDown;
    int tabRows = 0; // tabs that fit in the column
};

enum class Part { None, Back, Forward, TabsUp, TabsDown };

// Until set, the major tab size follows the font.
QSize majorTabSize(const Book& book, const QFont& font);
Geometry layOut(const Book& book, QSize size, const QFont& font);

// The tab in the given row of the column, empty when out of view.
QRect visibleTabRect(const Book& book, const Geometry& g, int row);
QRect tabRect(const Book& book, const Geometry& g, quint32 id); // empty for none
quint32 tabAt(const Book& book, const Geometry& g, QPoint pos);
Part partAt(const Geometry& g, QPoint pos);
// Where a tab's text stands within the tab.
QRect tabTextArea(const QRect& tab);

// The tab column scrolls so that the row is in view; the top page's tab
// after any change of the book or its size.
void scrollTabIntoView(Book& book, const Geometry& g, int row);
void scrollTabsToTop(Book& book, const Geometry& g);
// Scrolls the column by rows; the cursor follows into view.
void scrollTabs(Book& book, const Geometry& g, int rows);

} // namespace notebook
