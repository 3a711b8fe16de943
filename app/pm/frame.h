// The frame control's state, which a dialog's state extends.
#pragma once

#include "toplevel.h"

namespace pm {

// What a frame's WM_CREATE carries: its creation flags and where its
// resources (the icon) come from.
struct FRAMECDATA {
    USHORT cb;
    ULONG flCreateFlags;
    USHORT hmodResources;
    USHORT idResources;
};

struct FrameState : ControlState {
    TopLevelState top;
    TopLevelState* topLevel() override { return &top; }
    void realised(Window& w) override;
};

} // namespace pm
