// What is particular to top-level windows, for the frame control and the
// geometry alike: the frame's creation flags, the decorations the window
// manager draws around the client, what the window manager is asked for,
// and the task bar.
#pragma once

#include "table.h"

#include <QImage>

#include <chrono>
#include <cstdint>

namespace pm {

// Edges around the toolkit window, on each side.
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};

// What a frame keeps as a top-level window; the frame's state holds it.
struct TopLevelState {
    ULONG frameFlags = 0;
    // What the window manager draws around the toolkit window, once it told
    // or they were measured; they place the window, they never size it.
    FrameExtents decorations;
    bool decorationsKnown = false;
    // Where the frame stood before the window manager last moved it, and
    // when: a window manager may move a window before it tells the state
    // (full screen) that moved it.
    LONG xBefore = 0, yBefore = 0;
    std::chrono::steady_clock::time_point movedAt;
    HMODULE iconModule = NULLHANDLE;
    ULONG iconId = 0;
    QImage icon;
    uint32_t iconPixmap = 0, iconMask = 0; // the icon for WM_HINTS, made when first shown
};

// The window's top-level state, or null when it is not a frame.
TopLevelState* topLevelOf(const Window& w);

// The platform's title bar: a frame with one counts this many pixels of its
// height for it, whatever the window manager draws instead.
inline constexpr int kTitleBarHeight = 18;
// A window manager's decorations larger than this on a side are no frame of
// a window (a frame window not yet sized, a misread property).
inline constexpr int kMostDecoration = 200;

// The platform's own frame around the client, as the creation flags give it.
FrameExtents platformExtents(ULONG frameFlags);
// The window manager's decorations where known, else none.
FrameExtents decorationsOf(const Window& w);
// The toolkit window's size, the client the platform's frame leaves inside
// the frame's rectangle; the window manager's decorations lie around it.
int clientWidth(const Window& w);
int clientHeight(const Window& w);
ULONG frameFlagsOf(const Window& w);
// Neither a sizing border in its style nor in its creation flags.
bool hasFixedSize(const Window& w);
int screenHeight();
int screenWidth();
// Before a top-level window is mapped it tells the window manager its icon
// and icon name, a window without FCF_TASKLIST is left out of the task bar,
// and a frame asks for the window manager's decorations. True when these
// differ from what the frame knew, so that the window is to be placed again.
bool prepareToShowTopLevel(Window& w);
// Once mapped: a window manager that told no extents but put decorations
// around a frame with a title bar (twm) has them measured. True when they
// differ from what the frame knew.
bool measureExtentsWhenMapped(Window& w);
// The window manager set or changed _NET_FRAME_EXTENTS on the window: true
// when the frame takes new decorations from it.
bool takeToldExtents(Window& w);
// The window manager has the window full screen or maximised, as it tells
// on X11 (before the toolkit may have heard of it).
bool inLargeState(const Window& w);
// The X11 property that tells a window's decorations, or 0 off X11.
uint32_t frameExtentsAtom();
// The icon name follows the frame's title.
void setIconName(Window& w);

} // namespace pm
