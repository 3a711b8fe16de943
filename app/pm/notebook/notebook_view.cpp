// The view of a notebook's book: where its parts stand, and what changes
// in the book mean for the painting and for assistive technology.
#include "notebook_view.h"

#include <QAccessible>
#include <QEvent>

#include <algorithm>

using namespace notebook;

// Ties the widget to the book its window keeps: layout queries run layOut afresh on each call, so
// no rectangle goes stale, while change notices update the accessible texts and ask for a repaint.
// The book is held by reference and the shared window keeps it alive, so window_ must be
// initialised before book_. Size and font changes also bring the top page's tab back into view.
NotebookView::NotebookView(std::shared_ptr<NotebookWindow> window, QWidget* parent)
    : QWidget(parent), window_(std::move(window)), book_(window_->book) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt won't clear the background first, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    announceTop();
}

Geometry NotebookView::geometry() const {
    return layOut(book_, size(), font());
}

QRect NotebookView::pageRect() const {
    return geometry().pageArea;
}

QRect NotebookView::tabRect(quint32 id) const {
    return notebook::tabRect(book_, geometry(), id);
}

QRect NotebookView::backButtonRect() const {
    return geometry().back;
}

QRect NotebookView::forwardButtonRect() const {
    return geometry().forward;
}

QRect NotebookView::statusRect() const {
    return geometry().status;
}

// Directions other than up and down give a null rectangle.
QRect NotebookView::tabScrollRect(Qt::ArrowType arrow) const {
    const Geometry g = geometry();
    return arrow == Qt::UpArrow ? g.tabsUp : arrow == Qt::DownArrow ? g.tabsDown : QRect();
}

void NotebookView::pageChanged(quint32 id) {
    if (id == book_.top)
        announceTop();
    // Repaints for a page that isn't on top too, as its tab may be in view.
    update();
}

void NotebookView::topChanged() {
    // A part notch left from the previous page must not count towards the next turn: with 80 kept,
    // a further 40 would already make a full 120.
    wheelRemainder_ = 0;
    announceTop();
    update();
}

// Tells assistive technology which page is on top: the view's name and
// description are the top page's tab and status line.
void NotebookView::announceTop() {
    const Page* page = book_.find(book_.top);
    const QString name = page ? page->tab : QString();
    const QString description = page && page->statusTextOn ? page->status : QString();
    setAccessibleName(name);
    setAccessibleDescription(description);
    QAccessibleEvent changed(this, QAccessible::PageChanged);
    QAccessible::updateAccessibility(&changed);

    const int section = book_.sectionTab(book_.indexOf(book_.top));
    if (section < 0)
        return;
    const std::vector<quint32> tabs = book_.tabPageIds();
    const auto at = std::find(tabs.begin(), tabs.end(), book_.pages[section].id) - tabs.begin();
    QAccessibleEvent selected(this, QAccessible::Selection);
    // The child number is the tab's position among the tabs, not the page index that sectionTab
    // returns.
    selected.setChild(static_cast<int>(at));
    QAccessible::updateAccessibility(&selected);
}

void NotebookView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    window_->layOutPages();
}

void NotebookView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The new height may change how many rows fit, so the old first row could hide the top page's
    // tab.
    scrollTabsToTop(book_, geometry());
}

void NotebookView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Unless the book sets a tab size, the font decides it, and with it the number of rows.
        scrollTabsToTop(book_, geometry());
        window_->layOutPages();
        update();
    }
}
