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
    if (offered("QT_QPA_PLATFORM") || !offered("DISPLAY") || !offered("WAYLAND_DISPLAY"))
        return;
    ::setenv("QT_QPA_PLATFORM", "xcb;wayland", 1);
}

} // namespace pm
