// Turns the toolkit's events into the platform's messages: the keys the
// dialog manager acts on (Enter, Escape, Tab, Shift+Tab, the arrows) become
// WM_CHAR to the window that has the focus, a request to close a
// top-level window and Alt+F4 on a frame with a system menu become the
// system command Close, a frame of fixed size leaves full screen and keeps
// its size, moves and resizes done by others (the window manager, the
// notebook) reach the table, and a frame whose window manager tells new
// decorations is placed again within them.
#include "bridge.h"

#include "geometry.h"
#include "queue.h"
#include "realise.h"
#include "titlebar.h"
#include "toplevel.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <xcb/xcb.h>

namespace pm {
namespace {

// The keys the dialog manager acts on; the character they carry in WM_CHAR.
USHORT virtualKey(int key) {
    switch (key) {
    case Qt::Key_Return:
        return VK_NEWLINE;
    case Qt::Key_Enter:
        return VK_ENTER;
    case Qt::Key_Escape:
        return VK_ESC;
    case Qt::Key_Tab:
        return VK_TAB;
    case Qt::Key_Backtab:
        return VK_BACKTAB;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    default:
        return 0;
    }
}

USHORT character(USHORT vkey) {
    switch (vkey) {
    case VK_ESC:
        return 0x1B;
    case VK_NEWLINE:
    case VK_ENTER:
        return 0x0D;
    case VK_TAB:
    case VK_BACKTAB:
        return 0x09;
    default:
        return 0;
    }
}

// Enter and Escape go with any modifier; Tab, Shift+Tab and the arrows only
// as themselves, so that the toolkit keeps Ctrl+Tab and the like.
bool plainEnough(USHORT vkey, Qt::KeyboardModifiers modifiers) {
    modifiers &= ~Qt::KeypadModifier;
    switch (vkey) {
    case VK_NEWLINE:
    case VK_ENTER:
    case VK_ESC:
        return true;
    case VK_BACKTAB:
        return (modifiers & ~Qt::ShiftModifier) == 0;
    default:
        return modifiers == 0;
    }
}

// A key the focus widget leaves goes on to its parent widgets; it becomes a
// message once, where it arrives first.
bool passedOnFromBelow(const QWidget* widget) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && focus != widget && widget->isAncestorOf(focus);
}

// How long a window manager may take to put a window back after a state it
// refused.
constexpr int kSettleMs = 300;

// A move the window manager made just before it told a state the frame
// refuses came with that state: the frame goes back to where it stood.
constexpr int kMoveWithStateMs = 1000;

void takeBackMoveOfState(Window& w) {
    TopLevelState* frame = topLevelOf(w);
    if (frame && std::chrono::steady_clock::now() - frame->movedAt <
                     std::chrono::milliseconds(kMoveWithStateMs)) {
        w.x = frame->xBefore;
        w.y = frame->yBefore;
    }
}

// A fixed frame's toolkit window that has not the client's size (a window
// manager that sized it all the same) takes it again, once the window system
// has told whether a state it refuses came with the size (then leaving the
// state brings the size back).
bool hasOtherSize(const Window& w) {
    const QWidget* widget = w.widget;
    return widget && hasFixedSize(w) && widget->size() != topLevelSize(w) &&
           !(widget->windowState() &
             (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void keepClientSize(Window& w) {
    if (!hasOtherSize(w))
        return;
    const HWND hwnd = w.hwnd;
    QTimer::singleShot(kSettleMs, w.widget, [hwnd] {
        Window* again = findWindow(hwnd);
        if (again && hasOtherSize(*again))
            placeWidget(*again);
    });
}

// The window manager tells a window's decorations in _NET_FRAME_EXTENTS,
// also after the window is mapped, and again when they change.
class FrameExtentsWatch : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        if (property->atom != frameExtentsAtom())
            return false;
        // Read once the window manager has settled: one that drops the
        // decorations for full screen may tell so before the state.
        QWidget* widget = QWidget::find(WId(property->window));
        Window* w = windowOfWidget(widget);
        if (!w || !isTopLevel(*w))
            return false;
        const HWND hwnd = w->hwnd;
        QTimer::singleShot(kSettleMs, widget, [hwnd] {
            Window* again = findWindow(hwnd);
            if (again && takeToldExtents(*again) &&
                !(again->widget->windowState() &
                  (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
                placeWidget(*again);
        });
        return false;
    }
};

class Bridge : public QObject {
  public:
    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            return onKey(object, static_cast<QKeyEvent*>(event));
        case QEvent::Close:
            return onClose(object, event);
        case QEvent::Move:
        case QEvent::Resize:
            onGeometry(object, event);
            return false;
        case QEvent::Show:
        case QEvent::Hide:
            onVisibility(object);
            return false;
        case QEvent::WindowStateChange:
            onWindowState(object, event);
            return false;
        default:
            return false;
        }
    }

  private:
    // The key goes as WM_CHAR to the window that has it, whose procedure (or
    // a subclass) sees it first and hands what it leaves to its owner, up to
    // the dialog manager. Where nobody takes it (the result is FALSE), the
    // toolkit goes on with it: the widget of a control that uses the key.
    static bool onKey(QObject* object, QKeyEvent* key) {
        if (isCloseAccelerator(*key))
            return onCloseAccelerator(object);
        const USHORT vkey = virtualKey(key->key());
        auto* widget = qobject_cast<QWidget*>(object);
        if (!vkey || !widget || !plainEnough(vkey, key->modifiers()) || passedOnFromBelow(widget))
            return false;
        Window* w = windowOfWidget(widget);
        if (!w)
            return false;
        USHORT flags = KC_VIRTUALKEY;
        const USHORT chr = character(vkey);
        if (chr)
            flags |= KC_CHAR;
        if (key->modifiers() & Qt::ShiftModifier)
            flags |= KC_SHIFT;
        if (key->modifiers() & Qt::ControlModifier)
            flags |= KC_CTRL;
        if (key->modifiers() & Qt::AltModifier)
            flags |= KC_ALT;
        return LONGFROMMR(
                   sendMsg(w->hwnd, WM_CHAR, MPFROM2SHORT(flags, 1), MPFROM2SHORT(chr, vkey))) != 0;
    }

    static bool isCloseAccelerator(const QKeyEvent& key) {
        return key.key() == Qt::Key_F4 &&
               (key.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
    }

    // Where a window manager takes Alt+F4 itself it arrives as a close
    // request instead; without one the frame's system menu answers it.
    static bool onCloseAccelerator(QObject* object) {
        auto* widget = qobject_cast<QWidget*>(object);
        Window* frame = widget ? windowOfWidget(widget->window()) : nullptr;
        if (!frame || !(frameFlagsOf(*frame) & FCF_SYSMENU))
            return false;
        WinPostMsg(frame->hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE),
                   MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        return true;
    }

    static bool onClose(QObject* object, QEvent* event) {
        auto* widget = qobject_cast<QWidget*>(object);
        Window* w = windowOfWidget(widget);
        if (!w || !widget->isWindow())
            return false;
        event->ignore();
        WinPostMsg(w->hwnd, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        return true;
    }

    static void onGeometry(QObject* object, QEvent* event) {
        auto* widget = qobject_cast<QWidget*>(object);
        Window* w = windowOfWidget(widget);
        if (!w)
            return;
        // A top-level window follows the table, except where the window
        // manager put it.
        if (isTopLevel(*w) && !event->spontaneous())
            return;
        syncFromWidget(*w);
        if ((w = windowOfWidget(widget)) && isTopLevel(*w))
            keepClientSize(*w);
    }

    // A frame of fixed size refuses full screen and maximising as it refuses
    // resizing: where the window manager put it in such a state at another's
    // request (a pager, a key of the window manager's), it asks to leave the
    // state at once, and stands again where its record says once it has.
    static void onWindowState(QObject* object, QEvent* event) {
        auto* widget = qobject_cast<QWidget*>(object);
        Window* w = windowOfWidget(widget);
        if (!w || !widget->isWindow() || !hasFixedSize(*w))
            return;
        const HWND hwnd = w->hwnd;
        const Qt::WindowStates refused = Qt::WindowFullScreen | Qt::WindowMaximized;
        const Qt::WindowStates was = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        if (widget->windowState() & refused) {
            takeBackMoveOfState(*w);
            QTimer::singleShot(0, widget, [widget, refused] {
                widget->setWindowState(widget->windowState() & ~refused);
            });
        } else if (was & refused) {
            // The window manager may put the window back where it stood
            // before, or anywhere, after telling the state has gone. A
            // Wayland compositor first tells the size it leaves the window,
            // until then the maximised size holds.
            const bool wayland =
                QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
            // The decorations it told meanwhile may have come with the
            // state, so they are read again.
            for (int delay : {wayland ? kSettleMs : 0, kSettleMs})
                QTimer::singleShot(delay, widget, [hwnd] {
                    Window* again = findWindow(hwnd);
                    if (!again)
                        return;
                    takeToldExtents(*again);
                    placeWidget(*again);
                });
        }
    }

    static void onVisibility(QObject* object) {
        auto* widget = qobject_cast<QWidget*>(object);
        Window* w = windowOfWidget(widget);
        if (!w || w->parent == HWND_OBJECT)
            return;
        if (widget->isHidden())
            w->style &= ~WS_VISIBLE;
        else
            w->style |= WS_VISIBLE;
    }
};

Bridge* bridge = nullptr;
FrameExtentsWatch* extentsWatch = nullptr;

} // namespace

void installBridge() {
    if (bridge)
        return;
    bridge = new Bridge;
    qApp->installEventFilter(bridge);
    extentsWatch = new FrameExtentsWatch;
    qApp->installNativeEventFilter(extentsWatch);
}

void removeBridge() {
    if (!bridge)
        return;
    qApp->removeEventFilter(bridge);
    delete bridge;
    bridge = nullptr;
    qApp->removeNativeEventFilter(extentsWatch);
    delete extentsWatch;
    extentsWatch = nullptr;
}

} // namespace pm
