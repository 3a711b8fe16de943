// Mouse, wheel and keyboard: tabs and page buttons turn pages, through the
// notebook's own page turn; the arrows move the tab cursor and the scroll
// arrows the tab column.
#include "notebook_view.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>

using namespace notebook;

QString NotebookView::toolTipAt(QPoint pos) const {
    const Page* top = book_.find(book_.top);
    if (top && statusRect().contains(pos) && cutsStatusText())
        return top->status;
    for (quint32 id : book_.tabPageIds())
        if (tabRect(id).contains(pos) && cutsTabText(id))
            return book_.find(id)->tab;
    return {};
}

// A text the view cuts shows whole as the tooltip of its tab or status line.
bool NotebookView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = toolTipAt(help->pos());
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
}

void NotebookView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const Geometry g = geometry();
    switch (Part part = partAt(g, pos)) {
    case Part::Back:
    case Part::Forward:
        pressed_ = part;
        update();
        break;
    case Part::TabsUp:
        scrollTabs(-1);
        break;
    case Part::TabsDown:
        scrollTabs(1);
        break;
    case Part::None:
        if (quint32 id = tabAt(book_, g, pos))
            turnTo(id);
        break;
    }
}

// A page button acts when the button is let go over it, as push buttons do.
void NotebookView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressed_ == Part::None) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const Part pressed = pressed_;
    pressed_ = Part::None;
    update();
    if (partAt(geometry(), event->position().toPoint()) == pressed)
        turnBy(pressed == Part::Back ? -1 : 1);
}

// Over the tabs or the page buttons each wheel notch turns one page.
void NotebookView::wheelEvent(QWheelEvent* event) {
    const Geometry g = geometry();
    const QPoint pos = event->position().toPoint();
    const bool overTabs =
        g.tabColumn.contains(pos) || g.back.contains(pos) || g.forward.contains(pos);
    if (!overTabs) {
        event->ignore();
        return;
    }
    constexpr int notch = 120;
    wheelRemainder_ += event->angleDelta().y();
    const int steps = wheelRemainder_ / notch;
    wheelRemainder_ -= steps * notch;
    if (steps != 0)
        turnBy(-steps);
    event->accept();
}

void NotebookView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = mods == Qt::NoModifier || mods == Qt::AltModifier;
    if (!plain) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_PageDown:
        turnBy(1);
        break;
    case Qt::Key_PageUp:
        turnBy(-1);
        break;
    case Qt::Key_Home:
        if (book_.count() > 0)
            turnTo(book_.pages.front().id);
        break;
    case Qt::Key_End:
        if (book_.count() > 0)
            turnTo(book_.pages.back().id);
        break;
    case Qt::Key_Up:
    case Qt::Key_Left:
        moveCursor(-1);
        break;
    case Qt::Key_Down:
    case Qt::Key_Right:
        moveCursor(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        turnTo(book_.cursorTab());
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void NotebookView::turnBy(int step) {
    if (quint32 id = book_.neighbour(step))
        turnTo(id);
}

// The arrow keys move the cursor along the tabs without turning; the tab
// column scrolls to keep it in view. Enter or Space turns to its page.
void NotebookView::moveCursor(int step) {
    const std::vector<int> majors = book_.majorIndexes();
    int row = book_.cursorRow();
    if (row < 0)
        return;
    row = std::clamp(row + step, 0, static_cast<int>(majors.size()) - 1);
    book_.cursor = book_.pages[majors[row]].id;
    scrollTabIntoView(book_, geometry(), row);
    update();
}

void NotebookView::scrollTabs(int rows) {
    notebook::scrollTabs(book_, geometry(), rows);
    update();
}

// Only the keyboard cursor's tab changes with the focus, so only it is
// painted again; the base class would paint the whole book.
void NotebookView::focusInEvent(QFocusEvent*) {
    update(tabRect(book_.cursorTab()));
}

void NotebookView::focusOutEvent(QFocusEvent*) {
    update(tabRect(book_.cursorTab()));
}

// Tab and Shift+Tab go from the notebook into its top page, and from the
// page back to the notebook's tab where the page's dialog moves the focus
// no further. On a page where no item takes the focus it stays here.
bool NotebookView::focusNextPrevChild(bool next) {
    if (hasFocus()) {
        window_->focusTopPage();
        return true;
    }
    if (isAncestorOf(QApplication::focusWidget())) {
        setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}
