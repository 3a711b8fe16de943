// The frame control's state, which a dialog's state extends.
#pragma once

#include "toplevel.h"

namespace pm {

struct FrameState : ControlState {
    TopLevelState top;
    TopLevelState* topLevel() override { return &top; }
    void realised(Window& w) override;
};

} // namespace pm
