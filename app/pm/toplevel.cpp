// Top-level windows: title bar extents and the task bar. On X11 a window is
// left out of the task bar with _NET_WM_STATE_SKIP_TASKBAR, set on the
// toolkit's own X connection before the window is mapped.
#include "toplevel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pm {
namespace {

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

int titleBarHeight(const Window& w) {
    const FrameState* frame = stateOf<FrameState>(w);
    return frame ? frame->titleBarHeight : 0;
}

ULONG frameFlagsOf(const Window& w) {
    const FrameState* frame = stateOf<FrameState>(w);
    return frame ? frame->frameFlags : 0;
}

bool hasFixedSize(const Window& w) {
    return !(w.style & FS_SIZEBORDER) && !(frameFlagsOf(w) & FCF_SIZEBORDER);
}

int screenHeight() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 768;
}

int screenWidth() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

void prepareToShowTopLevel(Window& w) {
    if (!w.widget || !w.widget->isWindow() || w.widget->isVisible() ||
        (frameFlagsOf(w) & FCF_TASKLIST))
        return;
    skipTaskBar(*w.widget);
}

} // namespace pm
