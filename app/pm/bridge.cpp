// Turns the toolkit's events into the platform's messages: the keys the
// dialog manager acts on (Enter, Escape, Tab, Shift+Tab, the arrows) become
// WM_CHAR to the window that has the focus, a request to close a
// top-level window and Alt+F4 on a frame with a system menu become the
// system command Close, a frame of fixed size leaves full screen, and moves
// and resizes
// done by others (the window manager, the notebook) reach the table.
#include "bridge.h"

#include "geometry.h"
#include "queue.h"
#include "realise.h"
#include "toplevel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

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
            onWindowState(object);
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
    }

    // A frame of fixed size refuses full screen as it refuses resizing: where
    // the window manager made it full screen at another's request (a pager,
    // a key of the window manager's), it asks to leave that state at once.
    static void onWindowState(QObject* object) {
        auto* widget = qobject_cast<QWidget*>(object);
        Window* w = windowOfWidget(widget);
        if (!w || !widget->isWindow() || !(widget->windowState() & Qt::WindowFullScreen) ||
            !hasFixedSize(*w))
            return;
        QTimer::singleShot(0, widget, [widget] {
            widget->setWindowState(widget->windowState() & ~Qt::WindowFullScreen);
        });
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

} // namespace

void installBridge() {
    if (bridge)
        return;
    bridge = new Bridge;
    qApp->installEventFilter(bridge);
}

void removeBridge() {
    if (!bridge)
        return;
    qApp->removeEventFilter(bridge);
    delete bridge;
    bridge = nullptr;
}

} // namespace pm
