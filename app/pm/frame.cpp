// The frame window class (WC_FRAME) and standard windows. A frame without a
// parent window of ours is a real top-level window; the window manager draws
// its title bar, system menu and buttons as the creation flags ask. The
// frame's PM height includes its title bar, so the toolkit window, which is
// the client area, is that much lower.
#include "internal.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pm {
namespace {

constexpr int kTitleBarHeight = 18;

class FrameWidget : public QWidget {
  public:
    explicit FrameWidget(QWidget* parent) : QWidget(parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        Window* w = windowOfWidget(this);
        if (!w)
            return;
        QPainter p(this);
        QColor background(204, 204, 204);
        windowBackground(w->hwnd, background);
        p.fillRect(rect(), background);
        if (w->style & FS_DLGBORDER)
            drawDialogBorder(p);
        else if (w->style & FS_BORDER)
            drawThinBorder(p);
    }

  private:
    void drawDialogBorder(QPainter& p) {
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.setPen(QColor(0, 0, 0));
        p.drawRect(r);
        p.setPen(Qt::white);
        p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        p.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
        p.setPen(QColor(128, 128, 128));
        p.drawLine(r.left() + 1, r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        p.drawLine(r.right() - 1, r.top() + 1, r.right() - 1, r.bottom() - 1);
    }
    void drawThinBorder(QPainter& p) {
        p.setPen(QColor(0, 0, 0));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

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

Qt::WindowFlags topLevelFlags(ULONG frameFlags) {
    if (!(frameFlags & FCF_TITLEBAR))
        return Qt::Tool | Qt::FramelessWindowHint;
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (frameFlags & FCF_SYSMENU)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (frameFlags & FCF_MINBUTTON)
        flags |= Qt::WindowMinimizeButtonHint;
    if (frameFlags & FCF_MAXBUTTON)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

void setUpTopLevel(Window& w, const FRAMECDATA* data) {
    if (data) {
        w.frameFlags = data->flCreateFlags;
        w.titleBarHeight = (w.frameFlags & FCF_TITLEBAR) ? kTitleBarHeight : 0;
    }
    QWidget* widget = w.widget;
    if (!widget || !widget->isWindow())
        return;
    widget->setWindowFlags(topLevelFlags(w.frameFlags));
    const QString title = fromCp437(w.text);
    widget->setWindowTitle(title);
    widget->setAccessibleName(title);
    if (data && (w.frameFlags & FCF_ICON)) {
        QImage icon;
        if (loadPointer(data->hmodResources, data->idResources, icon))
            widget->setWindowIcon(QIcon(QPixmap::fromImage(icon)));
    }
    placeWidget(w);
}

void layOutClient(Window& frame) {
    Window* client = findWindow(WinWindowFromID(frame.hwnd, FID_CLIENT));
    if (client)
        setWindowRect(*client, 0, 0, frame.cx, frame.cy - frame.titleBarHeight,
                      SWP_MOVE | SWP_SIZE);
}

MRESULT onSysCommand(Window& w, USHORT command) {
    switch (command) {
    case SC_CLOSE: {
        const HWND client = WinWindowFromID(w.hwnd, FID_CLIENT);
        WinPostMsg(client ? client : w.hwnd, WM_CLOSE, nullptr, nullptr);
        return nullptr;
    }
    case SC_MINIMIZE:
        if (w.widget && w.widget->isWindow()) {
            prepareToShowTopLevel(w);
            w.widget->showMinimized();
        }
        return nullptr;
    default:
        return nullptr;
    }
}

MRESULT onSetText(Window& w) {
    if (w.widget) {
        const QString title = fromCp437(w.text);
        if (w.widget->isWindow())
            w.widget->setWindowTitle(title);
        w.widget->setAccessibleName(title);
    }
    return MRFROMLONG(TRUE);
}

xcb_atom_t atomOf(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_intern_atom_cookie_t askAtom(xcb_connection_t* connection, const char* name) {
    return xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
}

// A hidden window keeps its states, so a second showing finds the skip
// state already there.
bool hasState(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t state,
              xcb_atom_t wanted) {
    const auto cookie = xcb_get_property(connection, 0, window, state, XCB_ATOM_ATOM, 0, 64);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    bool found = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        found = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    std::free(reply);
    return found;
}

// The window manager reads a window's states when it is mapped: a window
// that is to have no entry in the task bar carries the skip state.
void skipTaskBar(QWidget& widget) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto stateCookie = askAtom(connection, "_NET_WM_STATE");
    const auto skipCookie = askAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    const xcb_atom_t state = atomOf(connection, stateCookie);
    const xcb_atom_t skip = atomOf(connection, skipCookie);
    const auto window = static_cast<xcb_window_t>(widget.winId());
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE ||
        hasState(connection, window, state, skip))
        return;
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 1,
                        &skip);
    xcb_flush(connection);
}

} // namespace

void prepareToShowTopLevel(Window& w) {
    if (!w.widget || !w.widget->isWindow() || w.widget->isVisible() ||
        (w.frameFlags & FCF_TASKLIST))
        return;
    skipTaskBar(*w.widget);
}

QWidget* createFrameWidget(Window&, QWidget* parent) {
    return new FrameWidget(parent);
}

QWidget* createPlainWidget(Window&, QWidget* parent) {
    return new PlainWidget(parent);
}

MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* w = findWindow(hwnd);
    if (!w)
        return nullptr;
    switch (msg) {
    case WM_CREATE:
        setUpTopLevel(*w, static_cast<const FRAMECDATA*>(mp1));
        return nullptr;
    case WM_SIZE:
        layOutClient(*w);
        return nullptr;
    case WM_SYSCOMMAND:
        return onSysCommand(*w, SHORT1FROMMP(mp1));
    case WM_CLOSE:
        if (HWND client = WinWindowFromID(hwnd, FID_CLIENT))
            return sendMsg(client, WM_CLOSE, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_SETWINDOWPARAMS:
        return onSetText(*w);
    case WM_PRESPARAMCHANGED:
        applyPresParams(*w);
        if (w->widget)
            w->widget->update();
        return nullptr;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

} // namespace pm

using namespace pm;

HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* createFlags, PCSZ clientClass,
                        PCSZ title, ULONG clientStyle, HMODULE resources, ULONG id, HWND* client) {
    ensureApplication();
    if (client)
        *client = NULLHANDLE;
    const ULONG flags = createFlags ? *createFlags : 0;
    FRAMECDATA data{sizeof(FRAMECDATA), flags, static_cast<USHORT>(resources),
                    static_cast<USHORT>(id)};
    LONG x = 0, y = 0, cx = 0, cy = 0;
    if (flags & FCF_SHELLPOSITION) {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        x = screen.width() / 10;
        y = screen.height() / 10;
        cx = screen.width() * 6 / 10;
        cy = screen.height() * 6 / 10;
    }
    const HWND frame = createWindow(parent, WC_FRAME, title, frameStyle & ~WS_VISIBLE, x, y, cx, cy,
                                    NULLHANDLE, HWND_TOP, 0, &data, {});
    Window* f = findWindow(frame);
    if (!f)
        return NULLHANDLE;
    if (clientClass) {
        const HWND c =
            createWindow(frame, clientClass, nullptr, clientStyle, 0, 0, f->cx,
                         f->cy - f->titleBarHeight, frame, HWND_BOTTOM, FID_CLIENT, nullptr, {});
        if (!c) {
            WinDestroyWindow(frame);
            return NULLHANDLE;
        }
        if (Window* cw = findWindow(c))
            showWindow(*cw, true);
        if (client)
            *client = c;
    }
    if ((f = findWindow(frame)) && (frameStyle & WS_VISIBLE))
        showWindow(*f, true);
    return findWindow(frame) ? frame : NULLHANDLE;
}
