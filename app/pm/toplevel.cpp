// Top-level windows: the decorations around the client, the icon, the icon
// name and the task bar. On X11 all of it is set on the toolkit's own X
// connection before the window is mapped: _NET_WM_STATE_SKIP_TASKBAR,
// WM_HINTS with the icon pixmap and mask, WM_ICON_NAME and
// _NET_WM_ICON_NAME, and the frame extents the window manager answers to
// _NET_REQUEST_FRAME_EXTENTS.
#include "toplevel.h"
#include "cp437.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pm {
namespace {

xcb_atom_t atomOf(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Only sends the request; atomOf collects the answer. The 0 has the server create a name it lacks,
// so an atom got this way does not show that a window manager knows it.
xcb_intern_atom_cookie_t askAtom(xcb_connection_t* connection, const char* name) {
    return xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
}

// A hidden window keeps its states, so a second showing finds the skip
// state already there.
bool hasState(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t state,
              xcb_atom_t wanted) {
    // Reads at most 64 atoms. A missing property comes back with format 0, and the value length is
    // in bytes: 12 bytes are 3 atoms.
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

// The atoms this file names. An atom stays the same while the server runs,
// so the first question asks for all of them in one round trip and the
// answers are kept for the toolkit's connection, which the server tells
// from every other by the base of its resource ids.
constexpr const char* kAtomNames[] = {"_NET_WM_STATE",
                                      "_NET_WM_STATE_SKIP_TASKBAR",
                                      "_NET_WM_ICON_NAME",
                                      "UTF8_STRING",
                                      "_NET_SUPPORTING_WM_CHECK",
                                      "_NET_SUPPORTED",
                                      "_NET_REQUEST_FRAME_EXTENTS",
                                      "_NET_FRAME_EXTENTS"};

std::map<std::string, xcb_atom_t>& atomsOf(xcb_connection_t* connection) {
    static std::pair<xcb_connection_t*, uint32_t> askedOn{nullptr, 0};
    static std::map<std::string, xcb_atom_t> known;
    const std::pair identity{connection, xcb_get_setup(connection)->resource_id_base};
    if (askedOn == identity)
        return known;
    askedOn = identity;
    known.clear();
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const char* name : kAtomNames)
        cookies.push_back(askAtom(connection, name));
    for (size_t i = 0; i < cookies.size(); ++i)
        if (const xcb_atom_t atom = atomOf(connection, cookies[i]); atom != XCB_ATOM_NONE)
            known[kAtomNames[i]] = atom;
    return known;
}

xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
    std::map<std::string, xcb_atom_t>& known = atomsOf(connection);
    if (const auto it = known.find(name); it != known.end())
        return it->second;
    const xcb_atom_t atom = atomOf(connection, askAtom(connection, name));
    if (atom != XCB_ATOM_NONE)
        known[name] = atom;
    return atom;
}

// Null on other platforms, which the callers take as nothing to do. The connection is the
// toolkit's, to be used but not closed here.
xcb_connection_t* x11Connection() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_screen_t* firstScreen(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
}

// A property's 32-bit values; empty where the window or property is missing.
std::vector<uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window,
                                xcb_atom_t property, xcb_atom_t type, uint32_t count) {
    // Here count is in 32-bit units and a longer value is cut off. A property of another type than
    // asked for comes back without data, so the result is empty then too.
    const auto cookie = xcb_get_property(connection, 0, window, property, type, 0, count);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::vector<uint32_t> values;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// Decorations that a frame can have: none negative, none wider than a frame
// is drawn.
bool plausible(const FrameExtents& e) {
    for (int side : {e.left, e.right, e.top, e.bottom})
        if (side < 0 || side > kMostDecoration)
            return false;
    return true;
}

// _NET_FRAME_EXTENTS of the window where set and plausible.
bool readFrameExtents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                      FrameExtents& extents) {
    const std::vector<uint32_t> v = cardinals(connection, window, property, XCB_ATOM_CARDINAL, 4);
    if (v.size() != 4)
        return false;
    const FrameExtents told{int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    if (!plausible(told))
        return false;
    extents = told;
    return true;
}

// The window manager reads a window's states when it is mapped: a window
// that is to have no entry in the task bar carries the skip state.
void skipTaskBar(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    const xcb_atom_t skip = atomNamed(connection, "_NET_WM_STATE_SKIP_TASKBAR");
    if (state == XCB_ATOM_NONE || skip == XCB_ATOM_NONE ||
        hasState(connection, window, state, skip))
        return;
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, state, XCB_ATOM_ATOM, 32, 1,
                        &skip);
}

void setIconNameOf(xcb_connection_t* connection, xcb_window_t window, const std::string& text) {
    const QString name = fromCp437(text);
    // The EWMH name takes UTF-8, while the older WM_ICON_NAME is written as STRING, which is
    // Latin-1; code page 437 characters outside Latin-1, such as box lines, survive only in the
    // first.
    const QByteArray utf8 = name.toUtf8();
    const QByteArray latin1 = name.toLatin1();
    const xcb_atom_t netName = atomNamed(connection, "_NET_WM_ICON_NAME");
    const xcb_atom_t utf8Type = atomNamed(connection, "UTF8_STRING");
    if (netName != XCB_ATOM_NONE && utf8Type != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, netName, utf8Type, 8,
                            uint32_t(utf8.size()), utf8.constData());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_ICON_NAME,
                        XCB_ATOM_STRING, 8, uint32_t(latin1.size()), latin1.constData());
}

// Icon pixmaps in the screen's own depth, for a true-colour screen of 24 or
// 32 bits a pixel (the usual X server); elsewhere the window manager keeps
// to _NET_WM_ICON, which the toolkit sets.
bool makeIconPixmaps(xcb_connection_t* connection, const QImage& image, uint32_t& pixmap,
                     uint32_t& mask) {
    // Every way out with false comes before the ids are made, so pixmap and mask keep their values
    // then. After true the two pixmaps stay on the server for the caller to keep.
    xcb_screen_t* screen = firstScreen(connection);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!screen || image.isNull() || (screen->root_depth != 24 && screen->root_depth != 32) ||
        setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    // A depth of 24 may be stored in 24 or 32 bits a pixel; the rows built below have one 32-bit
    // word for each pixel and no padding, which fits the second only.
    bool thirtyTwoBits = false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == screen->root_depth)
            thirtyTwoBits = it.data->bits_per_pixel == 32;
    if (!thirtyTwoBits)
        return false;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const auto width = uint16_t(argb.width()), height = uint16_t(argb.height());
    std::vector<uint32_t> pixels;
    std::vector<xcb_point_t> shown;
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // The mask has one bit a pixel, so alpha is cut at half: 0x80FF0000 has alpha 128 and
            // is shown as 0xFF0000, while 0x7FFF0000 has 127 and stays out of the mask.
            pixels.push_back(line[x] & 0xFFFFFFu);
            if (qAlpha(line[x]) >= 128)
                shown.push_back({int16_t(x), int16_t(y)});
        }
    }
    pixmap = xcb_generate_id(connection);
    mask = xcb_generate_id(connection);
    xcb_create_pixmap(connection, screen->root_depth, pixmap, screen->root, width, height);
    xcb_create_pixmap(connection, 1, mask, screen->root, width, height);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, height, 0, 0, 0,
                  screen->root_depth, uint32_t(pixels.size() * 4),
                  reinterpret_cast<const uint8_t*>(pixels.data()));
    xcb_free_gc(connection, gc);
    const xcb_gcontext_t maskGc = xcb_generate_id(connection);
    // A new pixmap's contents are undefined: the mask is filled with 0 before the opaque points
    // are set to 1.
    uint32_t clear = 0;
    xcb_create_gc(connection, maskGc, mask, XCB_GC_FOREGROUND, &clear);
    const xcb_rectangle_t all{0, 0, width, height};
    xcb_poly_fill_rectangle(connection, mask, maskGc, 1, &all);
    uint32_t set = 1;
    xcb_change_gc(connection, maskGc, XCB_GC_FOREGROUND, &set);
    xcb_poly_point(connection, XCB_COORD_MODE_ORIGIN, mask, maskGc, uint32_t(shown.size()),
                   shown.data());
    xcb_free_gc(connection, maskGc);
    return true;
}

// WM_HINTS keeps what the toolkit put there (input, window group) and gains
// the icon pixmap and its mask.
void setIconHints(xcb_connection_t* connection, xcb_window_t window, uint32_t pixmap,
                  uint32_t mask) {
    constexpr uint32_t kIconPixmapHint = 1u << 2, kIconMaskHint = 1u << 5;
    std::vector<uint32_t> hints =
        cardinals(connection, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 9);
    // A missing or short property is filled up with zeros, whose flags claim nothing. With input
    // and window group present the flags are 1 + 64 = 65, and the two icon bits, 4 + 32, make them
    // 101.
    hints.resize(9, 0);
    hints[0] |= kIconPixmapHint | kIconMaskHint;
    hints[3] = pixmap;
    hints[7] = mask;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS,
                        XCB_ATOM_WM_HINTS, 32, 9, hints.data());
}

// A window manager that runs (its check window exists) and says it answers
// _NET_REQUEST_FRAME_EXTENTS.
bool windowManagerTellsExtents(xcb_connection_t* connection, xcb_window_t root,
                               xcb_atom_t request) {
    // The root names the check window, and that window must name itself in the same property. A
    // manager that has ended may leave the root's property behind, but its window is gone, so the
    // second read is empty and differs.
    const xcb_atom_t check = atomNamed(connection, "_NET_SUPPORTING_WM_CHECK");
    const std::vector<uint32_t> wm = cardinals(connection, root, check, XCB_ATOM_WINDOW, 1);
    if (wm.empty() || cardinals(connection, wm[0], check, XCB_ATOM_WINDOW, 1) != wm)
        return false;
    const std::vector<uint32_t> supported =
        cardinals(connection, root, atomNamed(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 1024);
    return std::find(supported.begin(), supported.end(), request) != supported.end();
}

// Asks the window manager which decorations it will put around the window
// and waits a little for the answer, which comes as a property.
bool askFrameExtents(xcb_connection_t* connection, xcb_window_t window, FrameExtents& extents) {
    constexpr auto kWait = std::chrono::milliseconds(500);
    xcb_screen_t* screen = firstScreen(connection);
    const xcb_atom_t request = atomNamed(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t property = atomNamed(connection, "_NET_FRAME_EXTENTS");
    if (!screen || request == XCB_ATOM_NONE || property == XCB_ATOM_NONE ||
        !windowManagerTellsExtents(connection, screen->root, request))
        return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = request;
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
    const auto deadline = std::chrono::steady_clock::now() + kWait;
    do {
        if (readFrameExtents(connection, window, property, extents))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

// A frame window with an alpha channel (weston's for X clients) may draw a
// shadow around the decorations, which covers nothing: the decorations are
// its opaque pixels. False while it has drawn none of them yet.
bool leaveOutShadow(xcb_connection_t* connection, xcb_window_t frame, int width, int height,
                    FrameExtents& extents) {
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, frame, 0, 0,
                                          uint16_t(width), uint16_t(height), ~0u),
                            nullptr);
    if (!image || xcb_get_image_data_length(image) < width * height * 4) {
        std::free(image);
        return false;
    }
    const uint8_t* pixels = xcb_get_image_data(image);
    int left = width, right = -1, top = height, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[(y * width + x) * 4 + 3] == 0xFF) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    std::free(image);
    const bool onlyTheClient = left == extents.left && top == extents.top &&
                               width - 1 - right == extents.right &&
                               height - 1 - bottom == extents.bottom;
    if (right < 0 || onlyTheClient)
        return false;
    extents.left -= left;
    extents.top -= top;
    extents.right -= width - 1 - right;
    extents.bottom -= height - 1 - bottom;
    return true;
}

// The window manager's frame is the window's ancestor just below the root;
// its outer edge counts its border. A frame window that does not yet enclose
// the window (one the window manager has not sized yet) tells nothing.
bool measureDecorations(xcb_connection_t* connection, xcb_window_t window, FrameExtents& extents) {
    xcb_window_t top = window, root = XCB_WINDOW_NONE;
    for (;;) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr);
        if (!tree)
            return false;
        const xcb_window_t parent = tree->parent;
        root = tree->root;
        std::free(tree);
        if (parent == root || parent == XCB_WINDOW_NONE)
            break;
        top = parent;
    }
    if (top == window)
        return false;
    xcb_get_geometry_reply_t* outer =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, top), nullptr);
    xcb_get_geometry_reply_t* inner =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    bool known = outer && inner && at;
    if (known) {
        const int width = outer->width + 2 * outer->border_width;
        const int height = outer->height + 2 * outer->border_width;
        extents.left = at->dst_x - outer->x;
        extents.top = at->dst_y - outer->y;
        extents.right = width - inner->width - extents.left;
        extents.bottom = height - inner->height - extents.top;
        if (outer->depth == 32 && outer->border_width == 0)
            known = leaveOutShadow(connection, top, outer->width, outer->height, extents);
    }
    std::free(outer);
    std::free(inner);
    std::free(at);
    return known && plausible(extents);
}

// True when the decorations are new to the frame.
bool takeDecorations(TopLevelState& frame, const FrameExtents& decorations) {
    const bool changed = !frame.decorationsKnown || frame.decorations != decorations;
    frame.decorations = decorations;
    frame.decorationsKnown = true;
    return changed;
}

} // namespace

// Null for a window without control state and for controls that are not frames; the size and flag
// queries below then answer as if there were no decorations and no flags.
TopLevelState* topLevelOf(const Window& w) {
    return w.state ? w.state->topLevel() : nullptr;
}

FrameExtents platformExtents(ULONG frameFlags) {
    FrameExtents extents;
    if (frameFlags & FCF_TITLEBAR)
        extents.top = kTitleBarHeight;
    return extents;
}

FrameExtents decorationsOf(const Window& w) {
    const TopLevelState* frame = topLevelOf(w);
    return frame && frame->decorationsKnown ? frame->decorations : FrameExtents{};
}

int clientWidth(const Window& w) {
    const FrameExtents e = platformExtents(frameFlagsOf(w));
    return std::max(0, int(w.cx) - e.left - e.right);
}

int clientHeight(const Window& w) {
    const FrameExtents e = platformExtents(frameFlagsOf(w));
    return std::max(0, int(w.cy) - e.top - e.bottom);
}

ULONG frameFlagsOf(const Window& w) {
    const TopLevelState* frame = topLevelOf(w);
    return frame ? frame->frameFlags : 0;
}

bool hasFixedSize(const Window& w) {
    return !(frameFlagsOf(w) & FCF_SIZEBORDER);
}

int screenHeight() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 768;
}

int screenWidth() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1024;
}

bool prepareToShowTopLevel(Window& w) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || !w.widget || !w.widget->isWindow() || w.widget->isVisible())
        return false;
    const auto window = static_cast<xcb_window_t>(w.widget->winId());
    if (!(frameFlagsOf(w) & FCF_TASKLIST))
        skipTaskBar(connection, window);
    setIconNameOf(connection, window, w.text);
    TopLevelState* frame = topLevelOf(w);
    if (frame && !frame->icon.isNull() && !frame->iconPixmap &&
        makeIconPixmaps(connection, frame->icon, frame->iconPixmap, frame->iconMask))
        setIconHints(connection, window, frame->iconPixmap, frame->iconMask);
    FrameExtents told;
    const bool changed = frame && !frame->decorationsKnown &&
                         askFrameExtents(connection, window, told) && takeDecorations(*frame, told);
    xcb_flush(connection);
    return changed;
}

bool measureExtentsWhenMapped(Window& w) {
    TopLevelState* frame = topLevelOf(w);
    xcb_connection_t* connection = x11Connection();
    // A frame without a title bar asked for no decorations; where a window
    // manager puts them on all the same, the frame keeps its client whole.
    if (!frame || frame->decorationsKnown || !(frame->frameFlags & FCF_TITLEBAR) || !connection ||
        !w.widget)
        return false;
    FrameExtents measured;
    return measureDecorations(connection, static_cast<xcb_window_t>(w.widget->winId()), measured) &&
           takeDecorations(*frame, measured);
}

// Full screen or maximised, a window loses or changes its decorations for
// as long as that lasts (openbox drops them).
bool largeState(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_atom_t state = atomNamed(connection, "_NET_WM_STATE");
    for (const char* name : {"_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT",
                             "_NET_WM_STATE_MAXIMIZED_HORZ"})
        if (hasState(connection, window, state, atomNamed(connection, name)))
            return true;
    return false;
}

bool takeToldExtents(Window& w) {
    TopLevelState* frame = topLevelOf(w);
    xcb_connection_t* connection = x11Connection();
    if (!frame || !(frame->frameFlags & FCF_TITLEBAR) || !connection || !w.widget ||
        !w.widget->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto window = static_cast<xcb_window_t>(w.widget->winId());
    FrameExtents told;
    return !largeState(connection, window) &&
           readFrameExtents(connection, window, atomNamed(connection, "_NET_FRAME_EXTENTS"),
                            told) &&
           takeDecorations(*frame, told);
}

bool inLargeState(const Window& w) {
    xcb_connection_t* connection = x11Connection();
    return connection && w.widget && w.widget->testAttribute(Qt::WA_WState_Created) &&
           largeState(connection, static_cast<xcb_window_t>(w.widget->winId()));
}

uint32_t frameExtentsAtom() {
    static xcb_connection_t* askedOn = nullptr;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    xcb_connection_t* connection = x11Connection();
    if (connection && connection != askedOn) {
        atom = atomNamed(connection, "_NET_FRAME_EXTENTS");
        askedOn = connection;
    }
    return connection ? atom : 0;
}

void setIconName(Window& w) {
    xcb_connection_t* connection = x11Connection();
    if (connection && w.widget && w.widget->isWindow() &&
        w.widget->testAttribute(Qt::WA_WState_Created)) {
        setIconNameOf(connection, static_cast<xcb_window_t>(w.widget->winId()), w.text);
        // A round trip: once this returns, the server has the new name for
        // every other client to read.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
}

} // namespace pm
