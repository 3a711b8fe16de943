// On a real X server, with or without a window manager (WINDOW_MANAGER names
// the one CTest started): what a frame asks the window manager for, and
// where the whole decorated frame stands.
#include "formats.h"
#include "internal.h"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Connection {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(c); }
    xcb_atom_t atom(const char* name) const {
        auto* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }
    std::vector<uint32_t> cardinals(xcb_window_t w, xcb_atom_t property) const {
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        std::vector<uint32_t> out;
        if (reply && reply->format == 32) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            out.assign(v, v + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return out;
    }
    std::string text(xcb_window_t w, xcb_atom_t property) const {
        auto* reply = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
        std::string out;
        if (reply && reply->format == 8)
            out.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                       size_t(xcb_get_property_value_length(reply)));
        std::free(reply);
        return out;
    }
};

// A 32 × 32 icon, blue, with its top-left pixel transparent.
const std::vector<uint8_t> kIcon = [] {
    PmIndexedImage image;
    image.width = 32;
    image.height = 32;
    image.palette = {0x0000FF};
    image.pixels.assign(32 * 32, 0);
    std::vector<bool> transparent(32 * 32, false);
    transparent[0] = true;
    return encodePointerFile(image, transparent);
}();
const RESOURCE kResources[] = {{RT_POINTER, 1, kIcon.data(), ULONG(kIcon.size())}};

// The first pixel value of a 1 × 1 or 2 × 1 piece of a pixmap.
std::vector<uint8_t> pixels(const Connection& x, uint32_t pixmap, int16_t at, uint16_t width) {
    auto* reply = xcb_get_image_reply(
        x.c, xcb_get_image(x.c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, at, 0, width, 1, ~0u), nullptr);
    std::vector<uint8_t> out;
    if (reply) {
        const uint8_t* data = xcb_get_image_data(reply);
        out.assign(data, data + xcb_get_image_data_length(reply));
    }
    std::free(reply);
    return out;
}

std::string windowManager() {
    const char* wm = std::getenv("WINDOW_MANAGER");
    return wm ? wm : "";
}

bool underWindowManager() {
    return !windowManager().empty();
}

// The window's rectangle on the root, from the top-left of the screen.
QRect onRoot(const Connection& x, xcb_window_t window) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    auto* at = xcb_translate_coordinates_reply(
        x.c, xcb_translate_coordinates(x.c, window, root, 0, 0), nullptr);
    auto* g = xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, window), nullptr);
    QRect r;
    if (at && g)
        r = QRect(at->dst_x, at->dst_y, g->width, g->height);
    std::free(at);
    std::free(g);
    return r;
}

// The rectangle the user sees: the window grown by the decorations the
// window manager tells, or else its frame window (the ancestor just below
// the root) with its border, or the window itself.
QRect outerFrame(const Connection& x, xcb_window_t window) {
    const std::vector<uint32_t> e = x.cardinals(window, x.atom("_NET_FRAME_EXTENTS"));
    if (e.size() == 4)
        return onRoot(x, window).adjusted(-int(e[0]), -int(e[2]), int(e[1]), int(e[3]));
    xcb_window_t top = window;
    for (;;) {
        auto* tree = xcb_query_tree_reply(x.c, xcb_query_tree(x.c, top), nullptr);
        if (!tree)
            return {};
        const bool atRoot = tree->parent == tree->root;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (atRoot)
            break;
        top = parent;
    }
    auto* g = xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, top), nullptr);
    if (!g)
        return {};
    const QRect r(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
    std::free(g);
    return r;
}

// The decorated frame's lower-left corner, from the lower-left of the screen.
QPoint lowerLeft(const QRect& frame, int screenHeight) {
    return {frame.left(), screenHeight - (frame.top() + frame.height())};
}

xcb_window_t windowOf(HWND frame) {
    return static_cast<xcb_window_t>(pm::realisedWidget(frame)->winId());
}

// Lets the window manager frame the window and the toolkit hear of it.
void settle() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

HWND makeFrame(ULONG flags, const char* title) {
    ULONG f = flags;
    return WinCreateStdWindow(HWND_DESKTOP, 0, &f, nullptr, title, 0, NULLHANDLE, 1, nullptr);
}

constexpr ULONG kMainFlags =
    FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_BORDER | FCF_TASKLIST | FCF_ICON;

// The frame's record keeps the platform's rectangle; the client keeps the
// size it leaves, whatever the window manager draws around it; and the
// decorated frame's lower-left corner stands where the program put it.
TEST(TopLevel, WholeFrameStandsWhereTheProgramSays) {
    Connection x;
    HWND frame = makeFrame(kMainFlags, "Placed");
    ASSERT_NE(frame, NULLHANDLE);
    WinSetWindowPos(frame, NULLHANDLE, 68, 40, 428, 370, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    settle();
    QWidget* widget = pm::realisedWidget(frame);
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    const std::vector<uint32_t> e = x.cardinals(windowOf(frame), x.atom("_NET_FRAME_EXTENTS"));
    if (windowManager() == "openbox" || windowManager() == "mutter" ||
        windowManager() == "kwin_x11" || windowManager() == "xfwm4") {
        EXPECT_EQ(e.size(), 4u) << "the window manager tells its decorations";
    }
    if (!underWindowManager()) {
        EXPECT_TRUE(e.empty());
    }
    EXPECT_EQ(widget->size(), QSize(428, 352));
    EXPECT_EQ(onRoot(x, windowOf(frame)).size(), QSize(428, 352));
    const QRect outer = outerFrame(x, windowOf(frame));
    EXPECT_EQ(lowerLeft(outer, screenHeight), QPoint(68, 40))
        << "decorated frame " << outer.x() << "," << outer.y() << " " << outer.width() << "x"
        << outer.height();
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
              (std::vector<LONG>{68, 40, 428, 370}));
    WinDestroyWindow(frame);
}

// Sets _NET_FRAME_EXTENTS on the window as a window manager does.
void tellExtents(const Connection& x, xcb_window_t window, std::vector<uint32_t> extents) {
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, window, x.atom("_NET_FRAME_EXTENTS"),
                        XCB_ATOM_CARDINAL, 32, uint32_t(extents.size()), extents.data());
    xcb_flush(x.c);
}

// A window manager that tells its decorations only once the window is mapped
// (kwin_x11 just started) has the frame placed again within them; a value no
// frame can have (a side of -427, as a frame window not yet sized gives) is
// not taken; the client's size never follows either.
TEST(TopLevel, DecorationsToldLaterPlaceTheFrameAgain) {
    if (underWindowManager())
        GTEST_SKIP() << "the test tells the decorations itself, as no running window manager may";
    Connection x;
    HWND frame = makeFrame(kMainFlags, "Told later");
    WinSetWindowPos(frame, NULLHANDLE, 68, 40, 428, 370, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    settle();
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    const struct {
        const char* name;
        std::vector<uint32_t> told; // left, right, top, bottom
        QRect client;
    } cases[] = {
        {"kwin's", {0, 0, 41, 0}, QRect(68, screenHeight - 40 - 352, 428, 352)},
        {"xfwm4's", {5, 5, 29, 5}, QRect(73, screenHeight - 40 - 5 - 352, 428, 352)},
        {"impossible",
         {0, uint32_t(-427), 0, uint32_t(-351)},
         QRect(73, screenHeight - 40 - 5 - 352, 428, 352)},
        {"wider than a frame", {300, 0, 20, 0}, QRect(73, screenHeight - 40 - 5 - 352, 428, 352)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tellExtents(x, windowOf(frame), c.told);
        settle();
        EXPECT_EQ(onRoot(x, windowOf(frame)), c.client);
        EXPECT_EQ(pm::realisedWidget(frame)->size(), QSize(428, 352));
        SWP swp;
        WinQueryWindowPos(frame, &swp);
        EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
                  (std::vector<LONG>{68, 40, 428, 370}));
    }
    WinDestroyWindow(frame);
}

// WM_NORMAL_HINTS: flags, then min width and height at 5 and 6, max at 7
// and 8; the minimum and maximum are set (bits 4 and 5) and equal for a
// frame without a sizing border.
TEST(TopLevel, SizeHintsFollowTheSizingBorder) {
    const struct {
        const char* title;
        ULONG flags;
        bool fixed;
    } cases[] = {
        {"Fixed", kMainFlags, true},
        {"Sizable", kMainFlags | FCF_SIZEBORDER | FCF_MAXBUTTON, false},
    };
    Connection x;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        HWND frame = makeFrame(c.flags, c.title);
        WinSetWindowPos(frame, NULLHANDLE, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        settle();
        const std::vector<uint32_t> h = x.cardinals(windowOf(frame), XCB_ATOM_WM_NORMAL_HINTS);
        ASSERT_GE(h.size(), 9u);
        const bool minAndMax = (h[0] & (1u << 4)) && (h[0] & (1u << 5));
        EXPECT_EQ(minAndMax && h[5] == h[7] && h[6] == h[8], c.fixed);
        // The frame takes the size asked for, whichever it had first.
        WinSetWindowPos(frame, NULLHANDLE, 10, 10, 428, 370, SWP_SIZE);
        settle();
        SWP swp;
        WinQueryWindowPos(frame, &swp);
        EXPECT_EQ((std::vector<LONG>{swp.cx, swp.cy}), (std::vector<LONG>{428, 370}));
        const pm::Window* w = pm::findWindow(frame);
        EXPECT_EQ(pm::realisedWidget(frame)->size(),
                  QSize(pm::clientWidth(*w), pm::clientHeight(*w)));
        WinDestroyWindow(frame);
    }
}

// The icon and its name reach the window manager as ICCCM and EWMH say, so
// that an iconified frame shows both under any window manager.
TEST(TopLevel, IconPixmapAndIconName) {
    Connection x;
    HWND frame = makeFrame(kMainFlags, "Iconic");
    WinSetWindowPos(frame, NULLHANDLE, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    const std::vector<uint32_t> hints = x.cardinals(windowOf(frame), XCB_ATOM_WM_HINTS);
    ASSERT_GE(hints.size(), 9u);
    EXPECT_TRUE(hints[0] & (1u << 2)) << "icon pixmap";
    EXPECT_TRUE(hints[0] & (1u << 5)) << "icon mask";
    // The icon's blue, and the mask clear at the transparent pixel only.
    const std::vector<uint8_t> blue = pixels(x, hints[3], 31, 1);
    ASSERT_GE(blue.size(), 3u);
    EXPECT_EQ((std::vector<int>{blue[0], blue[1], blue[2]}), (std::vector<int>{0xFF, 0, 0}));
    const std::vector<uint8_t> mask = pixels(x, hints[7], 0, 2);
    ASSERT_GE(mask.size(), 1u);
    const bool lsbFirst = xcb_get_setup(x.c)->bitmap_format_bit_order == XCB_IMAGE_ORDER_LSB_FIRST;
    EXPECT_EQ(mask[0] & (lsbFirst ? 0x03 : 0xC0), lsbFirst ? 0x02 : 0x40);
    EXPECT_EQ(x.text(windowOf(frame), x.atom("_NET_WM_ICON_NAME")), "Iconic");
    EXPECT_EQ(x.text(windowOf(frame), XCB_ATOM_WM_ICON_NAME), "Iconic");
    WinSetWindowText(frame, "Renamed");
    EXPECT_EQ(x.text(windowOf(frame), x.atom("_NET_WM_ICON_NAME")), "Renamed");
    WinDestroyWindow(frame);
}

// What the window manager allows: minimise with FCF_MINBUTTON, maximise only
// with FCF_MAXBUTTON and a sizing border, resizing only with the border.
// (Openbox keeps the minimise button of every frame with a title bar.)
TEST(TopLevel, WindowManagerAllowsWhatTheFlagsSay) {
    if (windowManager() != "openbox")
        GTEST_SKIP() << "no window manager that tells what it allows";
    const struct {
        const char* title;
        ULONG flags;
        bool maximise, resize;
    } cases[] = {
        {"Main", kMainFlags, false, false},
        {"Sizable", kMainFlags | FCF_SIZEBORDER | FCF_MAXBUTTON, true, true},
    };
    Connection x;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        HWND frame = makeFrame(c.flags, c.title);
        WinSetWindowPos(frame, NULLHANDLE, 10, 10, 300, 200, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        settle();
        const std::vector<uint32_t> actions =
            x.cardinals(windowOf(frame), x.atom("_NET_WM_ALLOWED_ACTIONS"));
        auto allowed = [&](const char* name) {
            const xcb_atom_t a = x.atom(name);
            return std::find(actions.begin(), actions.end(), a) != actions.end();
        };
        EXPECT_TRUE(allowed("_NET_WM_ACTION_MINIMIZE"));
        EXPECT_EQ(allowed("_NET_WM_ACTION_MAXIMIZE_HORZ"), c.maximise);
        EXPECT_EQ(allowed("_NET_WM_ACTION_RESIZE"), c.resize);
        EXPECT_TRUE(allowed("_NET_WM_ACTION_CLOSE"));
        WinDestroyWindow(frame);
    }
}

// Asks the window manager, as a pager or its own key would, to make the
// window full screen.
void requestFullScreen(const Connection& x, xcb_window_t window) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = x.atom("_NET_WM_STATE");
    event.data.data32[0] = 1; // add
    event.data.data32[1] = x.atom("_NET_WM_STATE_FULLSCREEN");
    event.data.data32[3] = 2; // from a pager
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    xcb_send_event(x.c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(x.c);
}

// A frame without a sizing border refuses full screen as it refuses
// resizing: it stays where it stood, decorated; a frame with one goes.
TEST(TopLevel, FixedFrameRefusesFullScreen) {
    if (windowManager() != "openbox")
        GTEST_SKIP() << "a window manager that makes windows full screen";
    Connection x;
    const struct {
        const char* title;
        ULONG flags;
        bool fullScreen;
    } cases[] = {
        {"Fixed", kMainFlags, false},
        {"Sizable", kMainFlags | FCF_SIZEBORDER | FCF_MAXBUTTON, true},
    };
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        HWND frame = makeFrame(c.flags, c.title);
        WinSetWindowPos(frame, NULLHANDLE, 68, 40, 428, 370, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        settle();
        requestFullScreen(x, windowOf(frame));
        settle();
        settle();
        const std::vector<uint32_t> state = x.cardinals(windowOf(frame), x.atom("_NET_WM_STATE"));
        const bool full = std::find(state.begin(), state.end(),
                                    x.atom("_NET_WM_STATE_FULLSCREEN")) != state.end();
        EXPECT_EQ(full, c.fullScreen);
        if (!c.fullScreen) {
            EXPECT_EQ(lowerLeft(outerFrame(x, windowOf(frame)), screenHeight), QPoint(68, 40));
            EXPECT_EQ(pm::realisedWidget(frame)->size(), QSize(428, 352));
            SWP swp;
            WinQueryWindowPos(frame, &swp);
            EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
                      (std::vector<LONG>{68, 40, 428, 370}));
        }
        WinDestroyWindow(frame);
    }
}

// A frame without a title bar (a dialog with its own border) asks for no
// decorations at all: _MOTIF_WM_HINTS with the decorations flag and none.
// Its client keeps the frame's size, also where a window manager (twm)
// decorates it all the same.
TEST(TopLevel, FrameWithoutTitleBarAsksForNoDecorations) {
    Connection x;
    ULONG none = 0;
    HWND frame = WinCreateStdWindow(HWND_DESKTOP, FS_DLGBORDER, &none, nullptr, "Bare", 0,
                                    NULLHANDLE, 0, nullptr);
    WinSetWindowPos(frame, NULLHANDLE, 10, 10, 200, 100, SWP_MOVE | SWP_SIZE | SWP_SHOW);
    settle();
    const xcb_atom_t motif = x.atom("_MOTIF_WM_HINTS");
    const std::vector<uint32_t> hints = x.cardinals(windowOf(frame), motif);
    ASSERT_GE(hints.size(), 3u);
    EXPECT_TRUE(hints[0] & 2u) << "decorations given";
    EXPECT_EQ(hints[2], 0u) << "and none wanted";
    if (windowManager() == "openbox") {
        const std::vector<uint32_t> e = x.cardinals(windowOf(frame), x.atom("_NET_FRAME_EXTENTS"));
        EXPECT_EQ(e, (std::vector<uint32_t>{0, 0, 0, 0}));
    }
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    EXPECT_EQ(pm::realisedWidget(frame)->size(), QSize(int(swp.cx), int(swp.cy)));
    WinDestroyWindow(frame);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    PmAddResources(kResources, 1);
    HAB hab = WinInitialize(0);
    const int status = RUN_ALL_TESTS();
    WinTerminate(hab);
    return status;
}
