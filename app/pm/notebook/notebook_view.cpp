// Pages of the notebook: insertion, deletion, texts, windows and turning.
#include "notebook_view.h"
#include "notebook_accessible.h"

#include <QAccessible>
#include <QEvent>

#include <algorithm>

NotebookView::NotebookView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    static const bool accessible = [] {
        QAccessible::installFactory(&NotebookAccessible::factory);
        return true;
    }();
    Q_UNUSED(accessible);
}

int NotebookView::indexOf(quint32 id) const {
    if (id == 0)
        return -1;
    auto it =
        std::find_if(pages_.begin(), pages_.end(), [id](const Page& p) { return p.id == id; });
    return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

NotebookView::Page* NotebookView::find(quint32 id) {
    int i = indexOf(id);
    return i < 0 ? nullptr : &pages_[i];
}

const NotebookView::Page* NotebookView::find(quint32 id) const {
    int i = indexOf(id);
    return i < 0 ? nullptr : &pages_[i];
}

// Ids count up and are never handed out twice while in use; 0 means none.
quint32 NotebookView::newId() {
    do {
        ++lastId_;
    } while (lastId_ == 0 || indexOf(lastId_) >= 0);
    return lastId_;
}

quint32 NotebookView::insertPage(Order order, quint32 relativeTo, bool major, bool statusTextOn) {
    int at = 0;
    switch (order) {
    case Order::First:
        at = 0;
        break;
    case Order::Last:
        at = pageCount();
        break;
    case Order::Next:
    case Order::Prev: {
        int anchor = indexOf(relativeTo);
        if (anchor < 0)
            return 0;
        at = order == Order::Next ? anchor + 1 : anchor;
        break;
    }
    }
    Page page;
    page.id = newId();
    page.major = major;
    page.statusTextOn = statusTextOn;
    pages_.insert(pages_.begin() + at, page);

    if (top_ == 0)
        turnToIndex(at);
    else
        scrollTabsToTop();
    update();
    return page.id;
}

bool NotebookView::deletePage(quint32 id) {
    int i = indexOf(id);
    if (i < 0)
        return false;
    if (QWidget* w = pages_[i].widget)
        w->hide();
    if (id == top_) {
        int next = i + 1 < pageCount() ? i + 1 : i - 1;
        turnToIndex(next);
        i = indexOf(id);
    }
    pages_.erase(pages_.begin() + i);
    scrollTabsToTop();
    update();
    return true;
}

void NotebookView::setPageWidget(quint32 id, QWidget* widget) {
    Page* page = find(id);
    if (!page)
        return;
    if (page->widget && page->widget != widget)
        page->widget->hide();
    if (widget) {
        for (Page& other : pages_)
            if (other.widget == widget)
                other.widget = nullptr;
        if (widget->parentWidget() != this)
            widget->setParent(this);
    }
    page->widget = widget;
    showTopWidget();
}

void NotebookView::setPageWindow(quint32 id, quint32 window) {
    Page* page = find(id);
    if (!page)
        return;
    for (Page& other : pages_)
        if (window && other.window == window)
            other.window = 0;
    page->window = window;
    showTopWidget();
}

quint32 NotebookView::pageWindow(quint32 id) const {
    const Page* page = find(id);
    return page ? page->window : 0;
}

QWidget* NotebookView::pageWidget(quint32 id) const {
    const Page* page = find(id);
    return page ? page->widget.data() : nullptr;
}

void NotebookView::setStatusText(quint32 id, const QString& text) {
    if (Page* page = find(id)) {
        page->status = text;
        if (id == top_) {
            announceTop();
            update(statusRect());
        }
    }
}

QString NotebookView::statusText(quint32 id) const {
    const Page* page = find(id);
    return page ? page->status : QString();
}

void NotebookView::setTabText(quint32 id, const QString& text) {
    if (Page* page = find(id)) {
        page->tab = text;
        if (id == top_)
            announceTop();
        update();
    }
}

QString NotebookView::tabText(quint32 id) const {
    const Page* page = find(id);
    return page ? page->tab : QString();
}

void NotebookView::setMajorTabSize(QSize size) {
    tabSize_ = size.expandedTo(QSize(1, 1));
    showTopWidget();
    scrollTabsToTop();
    update();
}

QSize NotebookView::majorTabSize() const {
    if (tabSize_.isValid())
        return tabSize_;
    QFontMetrics fm(font());
    return {fm.averageCharWidth() * 14 + 12, fm.height() + 8};
}

QList<quint32> NotebookView::pageIds() const {
    QList<quint32> ids;
    for (const Page& page : pages_)
        ids.append(page.id);
    return ids;
}

QList<quint32> NotebookView::tabPageIds() const {
    QList<quint32> ids;
    for (const Page& page : pages_)
        if (page.major)
            ids.append(page.id);
    return ids;
}

bool NotebookView::isMajor(quint32 id) const {
    const Page* page = find(id);
    return page && page->major;
}

bool NotebookView::statusTextOn(quint32 id) const {
    const Page* page = find(id);
    return page && page->statusTextOn;
}

bool NotebookView::turnToPage(quint32 id) {
    int i = indexOf(id);
    if (i < 0)
        return false;
    turnToIndex(i);
    return true;
}

// Makes the page at index the top page (none when index is out of range).
void NotebookView::turnToIndex(int index) {
    quint32 previous = top_;
    quint32 next = index >= 0 && index < pageCount() ? pages_[index].id : 0;
    if (next == previous)
        return;
    top_ = next;
    cursor_ = 0;
    wheelRemainder_ = 0;
    showTopWidget();
    scrollTabsToTop();
    announceTop();
    update();
    emit pageSelected(previous, next);
}

// The page step pages away from the top page, 0 past either end.
quint32 NotebookView::neighbour(int step) const {
    int i = indexOf(top_);
    if (i < 0)
        return 0;
    int j = i + step;
    return j >= 0 && j < pageCount() ? pages_[j].id : 0;
}

void NotebookView::turnBy(int step) {
    if (quint32 id = neighbour(step))
        turnToPage(id);
}

// The page on top of a shown view gets its window made if it has none yet.
void NotebookView::showTopWidget() {
    Page* top = find(top_);
    if (top && !top->widget && top->window && pageFactory_ && isVisible()) {
        QWidget* made = pageFactory_(top->window);
        if ((top = find(top_)) && made) {
            for (Page& other : pages_)
                if (other.widget == made)
                    other.widget = nullptr;
            if (made->parentWidget() != this)
                made->setParent(this);
            top->widget = made;
        }
    }
    QRect area = pageRect();
    for (const Page& page : pages_) {
        if (!page.widget)
            continue;
        if (page.id == top_) {
            page.widget->setGeometry(area);
            page.widget->show();
        } else {
            page.widget->hide();
        }
    }
}

// Tells assistive technology which page is on top: the view's name and
// description are the top page's tab and status line.
void NotebookView::announceTop() {
    const Page* page = find(top_);
    setAccessibleName(page ? page->tab : QString());
    setAccessibleDescription(page && page->statusTextOn ? page->status : QString());
    QAccessibleEvent changed(this, QAccessible::PageChanged);
    QAccessible::updateAccessibility(&changed);

    int section = sectionTab(indexOf(top_));
    if (section < 0)
        return;
    QAccessibleEvent selected(this, QAccessible::Selection);
    selected.setChild(static_cast<int>(tabPageIds().indexOf(pages_[section].id)));
    QAccessible::updateAccessibility(&selected);
}

void NotebookView::setPageBackground(const QColor& color) {
    pageBackground_ = color;
    update();
}

void NotebookView::setMajorTabBackground(const QColor& color) {
    tabBackground_ = color;
    update();
}

void NotebookView::setMajorTabForeground(const QColor& color) {
    tabForeground_ = color;
    update();
}

void NotebookView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    showTopWidget();
}

void NotebookView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    showTopWidget();
    scrollTabsToTop();
}

void NotebookView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        showTopWidget();
        scrollTabsToTop();
        update();
    }
}
