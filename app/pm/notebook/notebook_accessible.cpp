/*
 * Presents the major tabs of a notebook to assistive tools as the children of a page tab list. The
 * list makes a tab object when a child is first asked for, registers it with QAccessible and keeps
 * its id by page, so later calls get the same object. Child indexes follow the book's current
 * order, while each tab object stays tied to its page id. Tabs read their text, state and place
 * from the view at each call, and a press goes back to the view as a page turn.
 */
#include "notebook_accessible.h"
#include "notebook_view.h"

#include <QPointer>
#include <QWindow>

#include <algorithm>

namespace {

// One major tab: it names its page and turns to it when pressed.
class TabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
  public:
    TabAccessible(NotebookView* view, quint32 page) : view_(view), page_(page) {}

    quint32 page() const { return page_; }

    // False once the view is destroyed, which clears the QPointer, or once the page has left the
    // book or has no major tab. The methods that use the page test this first, so find() in text()
    // cannot return null.
    bool isValid() const override { return view_ && view_->book().isMajor(page_); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(view_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        const notebook::Page* page = view_->book().find(page_);
        if (t == QAccessible::Name)
            return page->tab;
        if (t == QAccessible::Description)
            return page->status;
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid())
            return {};
        // tabRect is in the view's coordinates, while accessibility works in screen coordinates.
        // An empty rectangle must stay empty here, since state() reports such a tab as invisible.
        QRect r = view_->tabRect(page_);
        return r.isEmpty() ? QRect() : QRect(view_->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected = view_->topPage() == page_;
        s.invisible = view_->tabRect(page_).isEmpty();
        s.offscreen = s.invisible;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast picks out the action base, whose address differs from that of the first base
        // under multiple inheritance; a bare this would give callers the wrong pointer.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid())
            view_->turnTo(page_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

  private:
    QPointer<NotebookView> view_;
    quint32 page_;
};

} // namespace

NotebookAccessible::NotebookAccessible(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::PageTabList) {}

NotebookAccessible::~NotebookAccessible() {
    // Registration handed the tab objects to QAccessible, so they are deleted through their ids
    // and not directly.
    for (QAccessible::Id id : std::as_const(tabs_))
        QAccessible::deleteAccessibleInterface(id);
}

NotebookView* NotebookAccessible::view() const {
    return static_cast<NotebookView*>(widget());
}

int NotebookAccessible::childCount() const {
    return static_cast<int>(view()->book().tabPageIds().size());
}

QAccessibleInterface* NotebookAccessible::child(int index) const {
    const std::vector<quint32> pages = view()->book().tabPageIds();
    if (index < 0 || index >= static_cast<int>(pages.size()))
        return nullptr;
    quint32 page = pages[index];
    auto it = tabs_.constFind(page);
    if (it != tabs_.constEnd())
        return QAccessible::accessibleInterface(*it);
    auto* tab = new TabAccessible(view(), page);
    tabs_.insert(page, QAccessible::registerAccessibleInterface(tab));
    return tab;
}

int NotebookAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // The role is tested before the cast because static_cast checks nothing itself; a child with
    // the PageTab role is taken to be a TabAccessible.
    if (!child || child->role() != QAccessible::PageTab)
        return -1;
    auto* tab = static_cast<const TabAccessible*>(child);
    const std::vector<quint32> pages = view()->book().tabPageIds();
    const auto at = std::find(pages.begin(), pages.end(), tab->page());
    return at == pages.end() ? -1 : static_cast<int>(at - pages.begin());
}

QAccessibleInterface* NotebookAccessible::childAt(int x, int y) const {
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface* tab = child(i);
        // Both sides are in screen coordinates. A tab without a rectangle contains no point, so it
        // is never hit.
        if (tab && tab->rect().contains(x, y))
            return tab;
    }
    return nullptr;
}

QAccessibleInterface* NotebookAccessible::factory(const QString& key, QObject* object) {
    // Qt offers the factory class names as keys; null for other classes leaves them to other
    // factories.
    if (key == QLatin1String("NotebookView") && object && object->isWidgetType())
        return new NotebookAccessible(static_cast<QWidget*>(object));
    return nullptr;
}
