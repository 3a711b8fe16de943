#include "platform_choice.h"

#include <cstdlib>

namespace pm {
namespace {

bool offered(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

void choosePlatform() {
    // Only Qt's Wayland platform reads it: its own decorations would draw a
    // maximise button on every window, so the layer draws the title bar.
    ::setenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1", 1);
    if (offered("QT_QPA_PLATFORM") || !offered("DISPLAY") || !offered("WAYLAND_DISPLAY"))
        return;
    ::setenv("QT_QPA_PLATFORM", "xcb;wayland", 1);
}

} // namespace pm
