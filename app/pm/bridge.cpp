// Turns the toolkit's events into the platform's messages: Enter and Escape
// become WM_CHAR to the window that has the focus, a request to close a
// top-level window and Alt+F4 on a frame with a system menu become the
// system command Close, and moves and resizes
// done by others (the window manager, the notebook) reach the table.
#include "bridge.h"

#include "geometry.h"
#include "queue.h"
#include "realise.h"
#include "toplevel.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <vector>

namespace pm {
namespace {

// Each control says which of the keys it uses itself; what it leaves goes
// on to its parent widget, and from there into a message.
bool usesKeyItself(const Window& w, USHORT vkey) {
    const ULONG code = LONGFROMMR(sendMsg(w.hwnd, WM_QUERYDLGCODE));
    return (code & (vkey == VK_ESC ? DLGC_WANTESCAPE : DLGC_WANTENTER)) != 0;
}

USHORT virtualKey(int key) {
    switch (key) {
    case Qt::Key_Return:
        return VK_NEWLINE;
    case Qt::Key_Enter:
        return VK_ENTER;
    case Qt::Key_Escape:
        return VK_ESC;
    default:
        return 0;
    }
}

bool takesFocus(const Window& w) {
    const QWidget* widget = w.widget;
    return widget && widget->isVisible() && widget->isEnabled() &&
           widget->focusPolicy() != Qt::NoFocus;
}

// In a dialog the arrow keys move the focus to the next or previous item
// of the item's group (from an item with WS_GROUP to the next such item),
// round within the group, where the item does not use them itself: the
// multi-line field and the notebook use all four, an entry field Left and
// Right.
bool moveInGroup(Window& item, int key) {
    const bool across = key == Qt::Key_Left || key == Qt::Key_Right;
    const ULONG code = LONGFROMMR(sendMsg(item.hwnd, WM_QUERYDLGCODE));
    if ((code & DLGC_WANTARROWS) || (across && item.className == WC_ENTRYFIELD))
        return false;
    Window* dialog = findWindow(item.parent);
    if (!dialog || !stateOf<DialogState>(*dialog))
        return false;
    const std::vector<HWND>& items = dialog->children; // in template order
    const auto at = std::find(items.begin(), items.end(), item.hwnd);
    if (at == items.end())
        return false;
    auto first = at;
    while (first != items.begin() && !(findWindow(*first)->style & WS_GROUP))
        --first;
    auto end = at + 1;
    while (end != items.end() && !(findWindow(*end)->style & WS_GROUP))
        ++end;
    const auto size = end - first;
    const auto step = (key == Qt::Key_Down || key == Qt::Key_Right) ? 1 : size - 1;
    for (auto i = ((at - first) + step) % size; first + i != at; i = (i + step) % size) {
        Window* next = findWindow(first[i]);
        if (next && takesFocus(*next)) {
            next->widget->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

bool isArrow(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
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
        default:
            return false;
        }
    }

  private:
    static bool onKey(QObject* object, QKeyEvent* key) {
        if (isCloseAccelerator(*key))
            return onCloseAccelerator(object);
        if (isArrow(key->key()) && !(key->modifiers() & ~Qt::KeypadModifier)) {
            Window* w = windowOfWidget(qobject_cast<QWidget*>(object));
            return w && moveInGroup(*w, key->key());
        }
        const USHORT vkey = virtualKey(key->key());
        if (!vkey)
            return false;
        Window* w = windowOfWidget(qobject_cast<QWidget*>(object));
        if (!w || usesKeyItself(*w, vkey) || !(w = windowOfWidget(qobject_cast<QWidget*>(object))))
            return false;
        USHORT flags = KC_VIRTUALKEY | KC_CHAR;
        if (key->modifiers() & Qt::ShiftModifier)
            flags |= KC_SHIFT;
        if (key->modifiers() & Qt::ControlModifier)
            flags |= KC_CTRL;
        if (key->modifiers() & Qt::AltModifier)
            flags |= KC_ALT;
        const USHORT chr = vkey == VK_ESC ? 0x1B : 0x0D;
        sendMsg(w->hwnd, WM_CHAR, MPFROM2SHORT(flags, 1), MPFROM2SHORT(chr, vkey));
        return true;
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
        if (!frame || frame->className != WC_FRAME || !(frameFlagsOf(*frame) & FCF_SYSMENU))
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
