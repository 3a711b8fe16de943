// Realising windows, and the widget following its record: its rectangle,
// its place in the z-order, its font and colours.
#include "realise.h"

#include "presparam.h"
#include "queue.h"
#include "titlebar.h"
#include "toplevel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QVariant>

#include <algorithm>

namespace pm {
namespace {

const char* kHwndProperty = "pmHwnd";

// Windows of registered classes: the frame erases the client area in the
// window colour when the client answers WM_ERASEBACKGROUND with TRUE.
class PlainWidget : public QWidget {
  public:
    explicit PlainWidget(QWidget* parent) : QWidget(parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        const HWND hwnd = hwndOfWidget(this);
        if (!hwnd)
            return;
        if (LONGFROMMR(sendMsg(hwnd, WM_ERASEBACKGROUND))) {
            QPainter p(this);
            p.fillRect(rect(), Qt::white);
        }
        sendMsg(hwnd, WM_PAINT);
    }
};

QWidget* parentWidgetOf(const Window& w) {
    Window* parent = findWindow(w.parent);
    return parent ? static_cast<QWidget*>(parent->widget) : nullptr;
}

// Windows whose widget someone else places (a notebook page from another
// parent, or a top-level window the toolkit has embedded) keep their place.
bool placedByUs(const Window& w) {
    if (!w.widget)
        return false;
    if (isTopLevel(w))
        return w.widget->isWindow();
    return w.widget->parentWidget() == parentWidgetOf(w);
}

bool holdsChildren(const Window& w) {
    return w.state && w.state->realisesChildren();
}

// Makes the widget, hidden, in its place.
QWidget* makeWidget(Window& w) {
    QWidget* parent = nullptr;
    if (!isTopLevel(w)) {
        Window* p = findWindow(w.parent);
        if (!p || !(parent = realise(*p)))
            return nullptr;
    }
    const WindowClass* cls = findClass(w.className);
    QWidget* widget = cls && cls->factory ? cls->factory(w, parent) : new PlainWidget(parent);
    w.widget = widget;
    widget->setProperty(kHwndProperty, QVariant::fromValue(w.hwnd));
    widget->hide();
    stackWidget(w);
    placeWidget(w);
    applyLook(w);
    if (w.state)
        w.state->realised(w);
    return widget;
}

void showIfVisible(Window& w) {
    if (w.widget && !isTopLevel(w) && (w.style & WS_VISIBLE))
        w.widget->show();
}

// The toolkit passes a parent's font and colours down to the widgets
// under the widget of the window's parent.
bool underParentWidget(const Window& w) {
    const Window* parent = findWindow(w.parent);
    return parent && parent->widget && w.widget->parentWidget() == parent->widget;
}

void notifyDescendants(const Window& w, ULONG id) {
    const std::vector<HWND> children = w.children;
    for (HWND child : children) {
        Window* c = findWindow(child);
        if (!c || hasOwnPresParam(*c, id))
            continue;
        sendMsg(child, WM_PRESPARAMCHANGED, MPFROMLONG(id));
        if ((c = findWindow(child))) {
            applyLook(*c);
            notifyDescendants(*c, id);
        }
    }
}

} // namespace

HWND hwndOfWidget(const QWidget* widget) {
    if (!widget)
        return NULLHANDLE;
    const QVariant v = widget->property(kHwndProperty);
    return v.isValid() ? v.value<HWND>() : NULLHANDLE;
}

Window* windowOfWidget(const QWidget* widget) {
    return findWindow(hwndOfWidget(widget));
}

QWidget* realise(Window& w) {
    if (w.widget || isPseudoWindow(w.hwnd))
        return w.widget;
    const HWND hwnd = w.hwnd;
    if (!makeWidget(w) || !findWindow(hwnd))
        return nullptr;
    showIfVisible(w);
    return w.widget;
}

// Children are made from the bottom of the z-order up, so that each new
// widget goes on top of those made before it.
QWidget* realiseTree(Window& w) {
    const HWND hwnd = w.hwnd;
    if (!w.widget && !isPseudoWindow(hwnd) && !makeWidget(w))
        return nullptr;
    Window* self = findWindow(hwnd);
    if (!self || isPseudoWindow(hwnd))
        return nullptr;
    if (!holdsChildren(*self)) {
        const std::vector<HWND> children = self->children;
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            Window* c = findWindow(*it);
            if (c && (c->style & WS_VISIBLE))
                realiseTree(*c);
        }
    }
    if (!(self = findWindow(hwnd)))
        return nullptr;
    if (self->state)
        self->state->childrenRealised(*self);
    showIfVisible(*self);
    return self->widget;
}

QWidget* realisedWidget(HWND hwnd) {
    Window* w = findWindow(hwnd);
    return w ? realise(*w) : nullptr;
}

bool onScreen(const Window& w) {
    for (const Window* at = &w; at; at = findWindow(at->parent)) {
        if (!(at->style & WS_VISIBLE))
            return false;
        if (isTopLevel(*at))
            return at->parent == HWND_DESKTOP;
        const Window* parent = findWindow(at->parent);
        if (parent && holdsChildren(*parent))
            return false;
    }
    return false;
}

void placeWidget(Window& w) {
    if (!placedByUs(w) || w.parent == HWND_OBJECT)
        return;
    QWidget* widget = w.widget;
    if (isTopLevel(w)) {
        const QSize size = topLevelSize(w);
        // A Wayland compositor may maximise or make full screen any window,
        // and then the window must take the size it is given; so there the
        // toolkit is given no bounds, and a fixed frame leaves the state and
        // takes its size again (the bridge).
        if (hasFixedSize(w) &&
            !QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
            widget->setFixedSize(size);
        } else {
            widget->setMinimumSize(0, 0);
            widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        // The toolkit window's own rectangle, which the window manager keeps
        // where it is asked to put it, and puts its decorations around: the
        // decorated frame's lower-left corner stands at the frame's.
        const FrameExtents d = decorationsOf(w);
        const QPoint client(int(w.x) + d.left,
                            screenHeight() - int(w.y) - d.bottom - size.height());
        widget->setGeometry(QRect(client, size));
        return;
    }
    const int parentHeight = parentWidgetOf(w)->height();
    widget->setGeometry(int(w.x), parentHeight - int(w.y) - int(w.cy), int(w.cx), int(w.cy));
}

void layOutChildren(Window& w) {
    for (HWND child : w.children) {
        if (Window* c = findWindow(child))
            placeWidget(*c);
    }
}

// Under the nearest sibling above it that has a widget, or on top.
void stackWidget(Window& w) {
    Window* parent = findWindow(w.parent);
    if (!w.widget || !parent || isTopLevel(w))
        return;
    const auto& list = parent->children;
    auto at = std::find(list.begin(), list.end(), w.hwnd);
    while (at != list.begin()) {
        --at;
        Window* above = findWindow(*at);
        if (above && above->widget && above->widget->parentWidget() == w.widget->parentWidget()) {
            w.widget->stackUnder(above->widget);
            return;
        }
    }
    w.widget->raise();
}

// Setting a font or palette makes the toolkit resolve it again for the
// widget and all its children, so a value the widget already has is left
// alone. A window without a value of its own may also keep what its parent
// passes down: it hears of every change there. One with its own value does
// not, so it holds that value itself.
void applyLook(Window& w) {
    QWidget* widget = w.widget;
    if (!widget)
        return;
    QPalette palette = presParamPalette(w.hwnd);
    if (w.state)
        w.state->adjustPalette(w, palette);
    const bool inherits = underParentWidget(w);
    const QFont font = windowFont(w.hwnd);
    const bool fontFromParent = inherits && !hasOwnPresParam(w, PP_FONTNAMESIZE);
    if ((!fontFromParent && !widget->testAttribute(Qt::WA_SetFont)) || widget->font() != font)
        widget->setFont(font);
    const bool coloursFromParent = inherits && !hasOwnPresParam(w, PP_FOREGROUNDCOLOR) &&
                                   !hasOwnPresParam(w, PP_BACKGROUNDCOLOR);
    if ((!coloursFromParent && !widget->testAttribute(Qt::WA_SetPalette)) ||
        widget->palette() != palette)
        widget->setPalette(palette);
}

void holdLook(QWidget* widget) {
    if (!widget->testAttribute(Qt::WA_SetFont))
        widget->setFont(widget->font());
    if (!widget->testAttribute(Qt::WA_SetPalette))
        widget->setPalette(widget->palette());
}

void dropWidget(Window& w) {
    if (QWidget* widget = w.widget) {
        widget->setProperty(kHwndProperty, QVariant());
        widget->hide();
        widget->deleteLater();
    }
}

} // namespace pm

using namespace pm;

// The window hears of the change first, then its widget takes the new look;
// so does every descendant without a value of its own.
BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cb, PVOID value) {
    Window* w = findWindow(hwnd);
    if (!w || (cb && !value) || isPseudoWindow(hwnd))
        return FALSE;
    const auto* bytes = static_cast<const uint8_t*>(value);
    w->presParams[id].assign(bytes, bytes + cb);
    // The newer of an RGB value and an index for the same colour holds.
    if (partnerOf(id) != id)
        w->presParams.erase(partnerOf(id));
    sendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id));
    if ((w = findWindow(hwnd))) {
        applyLook(*w);
        notifyDescendants(*w, id);
    }
    return TRUE;
}
