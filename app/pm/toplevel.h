// What is particular to top-level windows, for the frame control and the
// geometry alike: the frame's creation flags, the strip the window manager's
// title bar takes, the window flags and the task bar.
#pragma once

#include "table.h"

namespace pm {

// The state of a frame window.
struct FrameState : ControlState {
    ULONG frameFlags = 0;
    int titleBarHeight = 0; // counted in the frame's height, drawn by the window manager
    HMODULE iconModule = NULLHANDLE;
    ULONG iconId = 0;
    void realised(Window& w) override;
};

// A frame made from a dialog template.
struct DialogState : FrameState {
    void childrenRealised(Window& w) override;
};

// A frame with a title bar counts this many pixels of its height for it.
inline constexpr int kTitleBarHeight = 18;

int titleBarHeight(const Window& w);
ULONG frameFlagsOf(const Window& w);
// Neither a sizing border in its style nor in its creation flags.
bool hasFixedSize(const Window& w);
int screenHeight();
int screenWidth();
// Before a top-level window is mapped: a window without FCF_TASKLIST is
// left out of the window system's task bar.
void prepareToShowTopLevel(Window& w);

} // namespace pm
