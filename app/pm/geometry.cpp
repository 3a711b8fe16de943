// Positions, sizes, z-order and visibility. The table holds each window's
// rectangle in pixels from the lower-left corner of its parent; the widget
// follows it. Windows whose widget someone else places (notebook pages, or
// a top-level moved by the window manager) report where the widget is.
#include "internal.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace pm {
namespace {

// A window that the window system never shows (a minimised one, say) is
// painted after this long anyway.
constexpr int kExposeTimeoutMs = 2000;

QWidget* parentWidgetOf(const Window& w) {
    Window* parent = findWindow(w.parent);
    return parent ? static_cast<QWidget*>(parent->widget) : nullptr;
}

bool placedByUs(const Window& w) {
    if (!w.widget)
        return false;
    if (isTopLevel(w))
        return w.widget->isWindow();
    return w.widget->parentWidget() == parentWidgetOf(w);
}

bool fixedSize(const Window& w) {
    return !(w.style & FS_SIZEBORDER) && !(w.frameFlags & FCF_SIZEBORDER);
}

USHORT lowBits(LONG v) {
    return static_cast<USHORT>(v & 0xFFFF);
}

void restack(Window& w, HWND insertBehind) {
    Window* parent = findWindow(w.parent);
    if (!parent || insertBehind == w.hwnd)
        return;
    removeChild(*parent, w.hwnd);
    insertChild(*parent, w, insertBehind);
}

void activate(Window& w) {
    Window* top = &w;
    while (!isTopLevel(*top)) {
        Window* parent = findWindow(top->parent);
        if (!parent)
            return;
        top = parent;
    }
    if (!top->widget)
        return;
    // The offscreen platform has no stacking of its own and says so on
    // standard error; there is nothing to raise there.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        top->widget->raise();
    top->widget->activateWindow();
}

} // namespace

int screenHeight() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 768;
}

void placeWidget(Window& w) {
    if (!placedByUs(w) || w.parent == HWND_OBJECT)
        return;
    QWidget* widget = w.widget;
    if (isTopLevel(w)) {
        const int height = std::max(0, int(w.cy) - w.titleBarHeight);
        if (fixedSize(w))
            widget->setFixedSize(int(w.cx), height);
        else
            widget->resize(int(w.cx), height);
        widget->move(int(w.x), screenHeight() - int(w.y) - int(w.cy));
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

void syncFromWidget(Window& w) {
    QWidget* widget = w.widget;
    if (!widget || w.parent == HWND_OBJECT)
        return;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    if (isTopLevel(w)) {
        cx = widget->width();
        cy = widget->height() + w.titleBarHeight;
        x = widget->x();
        y = screenHeight() - widget->y() - cy;
    } else {
        QWidget* parent = parentWidgetOf(w);
        if (!parent)
            return;
        QPoint pos = widget->pos();
        if (widget->parentWidget() != parent && parent->isAncestorOf(widget))
            pos = widget->mapTo(parent, QPoint(0, 0));
        cx = widget->width();
        cy = widget->height();
        x = pos.x();
        y = parent->height() - pos.y() - cy;
    }
    const bool moved = x != w.x || y != w.y;
    const bool sized = cx != w.cx || cy != w.cy;
    const LONG oldCx = w.cx, oldCy = w.cy;
    w.x = x;
    w.y = y;
    w.cx = cx;
    w.cy = cy;
    const HWND hwnd = w.hwnd;
    if (sized) {
        layOutChildren(w);
        sendMsg(hwnd, WM_SIZE, MPFROM2SHORT(lowBits(oldCx), lowBits(oldCy)),
                MPFROM2SHORT(lowBits(cx), lowBits(cy)));
    }
    if (moved && findWindow(hwnd))
        sendMsg(hwnd, WM_MOVE);
}

bool setWindowRect(Window& w, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    const HWND hwnd = w.hwnd;
    const LONG oldCx = w.cx, oldCy = w.cy;
    bool moved = false, sized = false;
    if ((fl & SWP_MOVE) && (x != w.x || y != w.y)) {
        w.x = x;
        w.y = y;
        moved = true;
    }
    if ((fl & SWP_SIZE) && (cx != w.cx || cy != w.cy)) {
        w.cx = cx;
        w.cy = cy;
        sized = true;
    }
    if (moved || sized)
        placeWidget(w);
    if (sized) {
        layOutChildren(w);
        sendMsg(hwnd, WM_SIZE, MPFROM2SHORT(lowBits(oldCx), lowBits(oldCy)),
                MPFROM2SHORT(lowBits(cx), lowBits(cy)));
    }
    if (moved && findWindow(hwnd))
        sendMsg(hwnd, WM_MOVE);
    return findWindow(hwnd) != nullptr;
}

void showWindow(Window& w, bool show) {
    const bool was = (w.style & WS_VISIBLE) != 0;
    if (show)
        w.style |= WS_VISIBLE;
    else
        w.style &= ~WS_VISIBLE;
    const HWND hwnd = w.hwnd;
    if (QWidget* widget = w.widget) {
        if (show && isTopLevel(w) && w.parent == HWND_DESKTOP) {
            prepareToShowTopLevel(w);
            showAndPaint(widget);
        } else if (w.parent != HWND_OBJECT)
            widget->setVisible(show);
    }
    if (was != show && findWindow(hwnd))
        sendMsg(hwnd, WM_SHOW, MPFROMLONG(show ? TRUE : FALSE));
}

// The window system tells us when the window is on the screen (exposed);
// until then the toolkit does not paint it. Waits for that without
// dispatching any of the program's messages, then paints and flushes once.
void showAndPaint(QWidget* widget) {
    widget->show();
    QPointer<QWidget> guard(widget);
    auto exposed = [&guard] {
        return guard && guard->windowHandle() && guard->windowHandle()->isExposed();
    };
    if (!exposed()) {
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.start(kExposeTimeoutMs);
        while (guard && !exposed() && deadline.isActive())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::WaitForMoreEvents);
    }
    if (!guard)
        return;
    guard->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace pm

using namespace pm;

BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    Window* w = findWindow(hwnd);
    if (!w || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT)
        return FALSE;
    if (!setWindowRect(*w, x, y, cx, cy, fl) || !(w = findWindow(hwnd)))
        return FALSE;
    if (fl & SWP_ZORDER)
        restack(*w, insertBehind);
    if (fl & SWP_HIDE)
        showWindow(*w, false);
    if ((w = findWindow(hwnd)) && (fl & SWP_SHOW))
        showWindow(*w, true);
    if ((w = findWindow(hwnd)) && (fl & SWP_MINIMIZE) && w->widget && w->widget->isWindow()) {
        prepareToShowTopLevel(*w);
        w->widget->showMinimized();
    }
    if ((w = findWindow(hwnd)) && (fl & SWP_ACTIVATE))
        activate(*w);
    return findWindow(hwnd) ? TRUE : FALSE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP swp) {
    Window* w = findWindow(hwnd);
    if (!w || !swp)
        return FALSE;
    *swp = SWP{};
    if (hwnd == HWND_DESKTOP) {
        QScreen* screen = QGuiApplication::primaryScreen();
        swp->cx = screen ? screen->geometry().width() : 1024;
        swp->cy = screenHeight();
    } else {
        swp->x = w->x;
        swp->y = w->y;
        swp->cx = w->cx;
        swp->cy = w->cy;
    }
    swp->hwnd = hwnd;
    Window* parent = findWindow(w->parent);
    if (parent) {
        auto& list = parent->children;
        auto it = std::find(list.begin(), list.end(), hwnd);
        swp->hwndInsertBehind = it == list.end() || it == list.begin() ? HWND_TOP : *(it - 1);
    }
    if (w->widget && w->widget->isMinimized())
        swp->fl |= SWP_MINIMIZE;
    if (!(w->style & WS_VISIBLE))
        swp->fl |= SWP_HIDE;
    return TRUE;
}

BOOL WinSetMultWindowPos(HAB, PSWP swps, ULONG count) {
    if (!swps && count)
        return FALSE;
    BOOL ok = TRUE;
    for (ULONG i = 0; i < count; ++i) {
        const SWP& s = swps[i];
        if (!WinSetWindowPos(s.hwnd, s.hwndInsertBehind, s.x, s.y, s.cx, s.cy, s.fl))
            ok = FALSE;
    }
    return ok;
}

BOOL WinShowWindow(HWND hwnd, BOOL show) {
    Window* w = findWindow(hwnd);
    if (!w || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT)
        return FALSE;
    showWindow(*w, show != FALSE);
    return TRUE;
}

BOOL WinIsWindowVisible(HWND hwnd) {
    for (Window* w = findWindow(hwnd); w; w = findWindow(w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (w->hwnd == HWND_DESKTOP)
            return TRUE;
        if (isTopLevel(*w))
            return w->parent == HWND_DESKTOP ? TRUE : FALSE;
    }
    return FALSE;
}
