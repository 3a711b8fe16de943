// On a real X server: a frame without FCF_TASKLIST asks the window manager
// to leave it out of the task bar, one with it does not. Run by CTest in a
// virtual X server of its own.
#include "internal.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// How often the window's states name the skip-task-bar state.
long skipStates(HWND frame) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t skip = atom(c, "_NET_WM_STATE_SKIP_TASKBAR");
    const auto window = static_cast<xcb_window_t>(pm::realisedWidget(frame)->winId());
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr);
    long count = 0;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        count = std::count(atoms, atoms + xcb_get_property_value_length(reply) / 4, skip);
    }
    std::free(reply);
    xcb_disconnect(c);
    return count;
}

TEST(TaskList, OnlyFramesWithTheFlagKeepTheirEntry) {
    const struct {
        const char* title;
        ULONG flags;
        long skips;
    } cases[] = {
        {"Listed", FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_TASKLIST, 0},
        {"Unlisted", FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON, 1},
        {"Bare listed", FCF_TASKLIST, 0},
        {"Bare", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ULONG flags = c.flags;
        HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, nullptr, c.title, 0, NULLHANDLE, 0,
                                        nullptr);
        ASSERT_NE(frame, NULLHANDLE);
        WinSetWindowPos(frame, NULLHANDLE, 10, 10, 200, 100, SWP_MOVE | SWP_SIZE | SWP_SHOW);
        EXPECT_EQ(skipStates(frame), c.skips);
        WinShowWindow(frame, FALSE);
        WinShowWindow(frame, TRUE);
        EXPECT_EQ(skipStates(frame), c.skips) << "shown again";
        WinDestroyWindow(frame);
    }
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    HAB hab = WinInitialize(0);
    const int status = RUN_ALL_TESTS();
    WinTerminate(hab);
    return status;
}
