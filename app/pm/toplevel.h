// What is particular to top-level windows, for the frame control and the
// geometry alike: the frame's creation flags, the decorations the window
// manager draws around the client, what the window manager is asked for,
// and the task bar.
#pragma once

#include "table.h"

#include <QImage>

#include <cstdint>

namespace pm {

// The window manager's decorations on each side of the toolkit window.
struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const FrameExtents&) const = default;
};

// What a frame keeps as a top-level window; the frame's state holds it.
struct TopLevelState {
    ULONG frameFlags = 0;
    // Counted in the frame's size: a guess from the creation flags until
    // the window manager tells its own.
    FrameExtents extents;
    bool extentsFromWindowManager = false;
    HMODULE iconModule = NULLHANDLE;
    ULONG iconId = 0;
    QImage icon;
    uint32_t iconPixmap = 0, iconMask = 0; // the icon for WM_HINTS, made when first shown
};

// The window's top-level state, or null when it is not a frame.
TopLevelState* topLevelOf(const Window& w);

// Where no window manager tells its decorations, a frame with a title bar
// counts this many pixels of its height for it.
inline constexpr int kTitleBarHeight = 18;

FrameExtents guessedExtents(ULONG frameFlags);
FrameExtents frameExtents(const Window& w);
// The toolkit window's size for the frame's rectangle.
int clientWidth(const Window& w);
int clientHeight(const Window& w);
// Where the toolkit window stands from the frame's top-left corner: inside
// the window manager's decorations where it told them; where it did not, at
// the frame's top, as the window manager (if any) puts its own above.
int clientLeft(const Window& w);
int clientTop(const Window& w);
ULONG frameFlagsOf(const Window& w);
// Neither a sizing border in its style nor in its creation flags.
bool hasFixedSize(const Window& w);
int screenHeight();
int screenWidth();
// Before a top-level window is mapped it tells the window manager its icon
// and icon name, a window without FCF_TASKLIST is left out of the task bar,
// and a frame asks for the window manager's decorations. True when these
// differ from what the frame counted, so that the client is to be sized
// again.
bool prepareToShowTopLevel(Window& w);
// Once mapped: a window manager that told no extents but put decorations
// around a frame with a title bar (twm) has them measured. True when they
// differ from what the frame counted.
bool measureExtentsWhenMapped(Window& w);
// The icon name follows the frame's title.
void setIconName(Window& w);

} // namespace pm
