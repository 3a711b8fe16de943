// Positions, sizes, z-order and visibility. The table holds each window's
// rectangle in pixels from the lower-left corner of its parent; the widget
// follows it. Windows whose widget someone else places (notebook pages, or
// a top-level moved by the window manager) report where the widget is.
#include "geometry.h"

#include "queue.h"
#include "realise.h"
#include "titlebar.h"
#include "toplevel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace pm {
namespace {

// A window that the window system never shows (a minimised one, say) is
// painted after this long anyway.
constexpr int kExposeTimeoutMs = 2000;

// Messages carry a size as two 16-bit halves, so larger values wrap: 70000 becomes 4464.
USHORT lowBits(LONG v) {
    return static_cast<USHORT>(v & 0xFFFF);
}

// The child list runs from front to back. The window is taken out before it is put back, so it
// cannot serve as its own reference point; that case is turned away first.
void restack(Window& w, HWND insertBehind) {
    Window* parent = findWindow(w.parent);
    if (!parent || insertBehind == w.hwnd)
        return;
    removeChild(*parent, w.hwnd);
    insertChild(*parent, w.hwnd, insertBehind);
    stackWidget(w);
}

// Climbs to the top-level window, since only that can be raised and activated. A broken parent
// chain, or a top-level without a widget, ends it with no effect.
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

void minimise(Window& w) {
    QWidget* widget = realise(w);
    if (!widget || !widget->isWindow())
        return;
    // A window may be minimised before it was ever shown, so it gets the same placing as in
    // showWindow.
    if (prepareToShowTopLevel(w)) {
        placeWidget(w);
        fitClientToFrame(w);
    }
    widget->showMinimized();
}

// Takes the handle and not the record, because the WM_SIZE handler may destroy the window; WM_MOVE
// is sent only if it still exists.
void sendSizeAndMove(HWND hwnd, bool sized, bool moved, LONG oldCx, LONG oldCy, LONG cx, LONG cy) {
    if (sized)
        sendMsg(hwnd, WM_SIZE, MPFROM2SHORT(lowBits(oldCx), lowBits(oldCy)),
                MPFROM2SHORT(lowBits(cx), lowBits(cy)));
    if (moved && findWindow(hwnd))
        sendMsg(hwnd, WM_MOVE);
}

// The window system tells us when the window is on the screen (exposed);
// until then the toolkit does not paint it. Waits for that without
// dispatching any of the program's messages. The toolkit paints the window
// as it handles the exposure; only a window that was exposed at once, or
// never, is painted here. Either way it is painted once and flushed.
void showAndPaint(QWidget* widget) {
    widget->show();
    // Events handled below may delete the widget; the guard then becomes null and each later step
    // checks it.
    QPointer<QWidget> guard(widget);
    auto exposed = [&guard] {
        return guard && guard->windowHandle() && guard->windowHandle()->isExposed();
    };
    bool paintedOnExposure = false;
    if (!exposed()) {
        // The timer does more than mark the limit: its event wakes the waiting loop, which could
        // otherwise sleep on if the window system sent nothing.
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.start(kExposeTimeoutMs);
        while (guard && !exposed() && deadline.isActive())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                            QEventLoop::WaitForMoreEvents);
        paintedOnExposure = exposed();
    }
    if (!guard)
        return;
    if (!paintedOnExposure)
        guard->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// A window manager that tells no decorations may not have drawn its frame
// yet when the window is first exposed: it is measured again a little later,
// a few times, until it is.
constexpr int kMeasureTries = 10;
constexpr int kMeasureAgainMs = 100;

void measureDecorationsSoon(Window& w, int tries) {
    if (measureExtentsWhenMapped(w)) {
        placeWidget(w);
        return;
    }
    const TopLevelState* frame = topLevelOf(w);
    if (tries <= 1 || !frame || frame->decorationsKnown || !(frame->frameFlags & FCF_TITLEBAR) ||
        !w.widget)
        return;
    const HWND hwnd = w.hwnd;
    QTimer::singleShot(kMeasureAgainMs, w.widget, [hwnd, tries] {
        if (Window* again = findWindow(hwnd))
            measureDecorationsSoon(*again, tries - 1);
    });
}

} // namespace

void syncFromWidget(Window& w) {
    QWidget* widget = w.widget;
    if (!widget || w.parent == HWND_OBJECT)
        return;
    LONG x = 0, y = 0, cx = 0, cy = 0;
    if (isTopLevel(w)) {
        // The decorated frame's lower-left corner is the frame's. A frame of
        // fixed size keeps its size, and its place while the window manager
        // has the toolkit window at another size or in a state it refuses
        // (maximised, full screen), from which it comes back to its record.
        const FrameExtents platform = platformExtents(frameFlagsOf(w));
        const FrameExtents d = decorationsOf(w);
        const QRect client = widget->geometry();
        const bool fixed = hasFixedSize(w);
        if (fixed && (client.size() != topLevelSize(w) ||
                      (widget->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) ||
                      inLargeState(w)))
            return;
        cx = fixed ? w.cx : client.width() + platform.left + platform.right;
        // The title bar the layer draws itself is inside the toolkit window.
        const int drawn = topLevelSize(w).height() - clientHeight(w);
        cy = fixed ? w.cy : client.height() - drawn + platform.top + platform.bottom;
        x = client.x() - d.left;
        y = screenHeight() - (client.y() + client.height() + d.bottom);
    } else {
        Window* parentWindow = findWindow(w.parent);
        QWidget* parent = parentWindow ? static_cast<QWidget*>(parentWindow->widget) : nullptr;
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
    if (TopLevelState* frame = topLevelOf(w); frame && moved) {
        frame->xBefore = w.x;
        frame->yBefore = w.y;
        frame->movedAt = std::chrono::steady_clock::now();
    }
    const LONG oldCx = w.cx, oldCy = w.cy;
    w.x = x;
    w.y = y;
    w.cx = cx;
    w.cy = cy;
    if (sized)
        layOutChildren(w);
    sendSizeAndMove(w.hwnd, sized, moved, oldCx, oldCy, cx, cy);
}

void fitClientToFrame(Window& frame) {
    for (HWND child : frame.children) {
        Window* client = findWindow(child);
        if (client && client->id == FID_CLIENT) {
            setWindowRect(*client, 0, 0, clientWidth(frame), clientHeight(frame),
                          SWP_MOVE | SWP_SIZE);
            // Leaving at once matters: the handlers run by setWindowRect may change the child list
            // this loop walks over.
            return;
        }
    }
}

// Changes only the parts named in fl, and returns false if the window did not survive the
// messages. The record may be gone by then, so the handle is copied first.
bool setWindowRect(Window& w, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    const HWND hwnd = w.hwnd;
    const LONG oldCx = w.cx, oldCy = w.cy;
    bool moved = false, sized = false;
    // An unchanged position or size counts as no change and sends no message, so fitting a client
    // that already fits stops here.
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
    if (sized)
        layOutChildren(w);
    sendSizeAndMove(hwnd, sized, moved, oldCx, oldCy, cx, cy);
    return findWindow(hwnd) != nullptr;
}

void showWindow(Window& w, bool show) {
    const bool was = (w.style & WS_VISIBLE) != 0;
    if (show)
        w.style |= WS_VISIBLE;
    else
        w.style &= ~WS_VISIBLE;
    const HWND hwnd = w.hwnd;
    if (show && onScreen(w))
        realiseTree(w);
    Window* self = findWindow(hwnd);
    if (QWidget* widget = self ? static_cast<QWidget*>(self->widget) : nullptr) {
        if (show && self->parent == HWND_DESKTOP) {
            if (prepareToShowTopLevel(*self)) {
                placeWidget(*self);
                fitClientToFrame(*self);
            }
            showAndPaint(widget);
            if ((self = findWindow(hwnd)))
                measureDecorationsSoon(*self, kMeasureTries);
        } else if (self->parent != HWND_OBJECT)
            widget->setVisible(show);
    }
    if (was != show && findWindow(hwnd))
        sendMsg(hwnd, WM_SHOW, MPFROMLONG(show ? TRUE : FALSE));
}

} // namespace pm

using namespace pm;

// The steps run in a fixed order: rectangle, z-order, hide, show, minimise, activate. With both
// SWP_HIDE and SWP_SHOW the window therefore ends up shown. Showing and moving run the program's
// handlers, so the record is looked up again after them, and FALSE is returned if the window is
// gone.
BOOL WinSetWindowPos(HWND hwnd, HWND insertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    Window* w = findWindow(hwnd);
    if (!w || isPseudoWindow(hwnd))
        return FALSE;
    if (!setWindowRect(*w, x, y, cx, cy, fl) || !(w = findWindow(hwnd)))
        return FALSE;
    if (fl & SWP_ZORDER)
        restack(*w, insertBehind);
    if (fl & SWP_HIDE)
        showWindow(*w, false);
    if ((w = findWindow(hwnd)) && (fl & SWP_SHOW))
        showWindow(*w, true);
    if ((w = findWindow(hwnd)) && (fl & SWP_MINIMIZE) && isTopLevel(*w))
        minimise(*w);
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
        swp->cx = screenWidth();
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
        // The neighbour in front is the previous entry in the list. For children A, B, C the
        // answer for B is A, and for A it is HWND_TOP, as it is for a window that is not listed.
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
    // A failed entry does not stop the rest or undo earlier ones; it only turns the result to
    // FALSE. An empty list succeeds, even with a null array.
    for (ULONG i = 0; i < count; ++i) {
        const SWP& s = swps[i];
        if (!WinSetWindowPos(s.hwnd, s.hwndInsertBehind, s.x, s.y, s.cx, s.cy, s.fl))
            ok = FALSE;
    }
    return ok;
}

BOOL WinShowWindow(HWND hwnd, BOOL show) {
    Window* w = findWindow(hwnd);
    if (!w || isPseudoWindow(hwnd))
        return FALSE;
    showWindow(*w, show != FALSE);
    return TRUE;
}

// A window counts as visible only if it and its ancestors up to the top-level have WS_VISIBLE. It
// may still be covered or minimised.
BOOL WinIsWindowVisible(HWND hwnd) {
    for (Window* w = findWindow(hwnd); w; w = findWindow(w->parent)) {
        if (!(w->style & WS_VISIBLE))
            return FALSE;
        if (w->hwnd == HWND_DESKTOP)
            return TRUE;
        // A top-level under another parent than the desktop, such as HWND_OBJECT, is not visible
        // whatever its flag says.
        if (isTopLevel(*w))
            return w->parent == HWND_DESKTOP ? TRUE : FALSE;
    }
    return FALSE;
}
