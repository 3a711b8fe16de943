// Which display platform the toolkit opens, chosen before the display is
// checked and the toolkit starts.
#pragma once

namespace pm {

// Where both an X display and a Wayland compositor are offered, X11 comes
// first (QT_QPA_PLATFORM "xcb;wayland"): only there does a frame stand where
// the program places it, and Wayland stays for an X display that cannot be
// reached. A platform the user names in QT_QPA_PLATFORM holds. Qt's own
// Wayland decorations are turned off (QT_WAYLAND_DISABLE_WINDOWDECORATION):
// the layer draws a frame's title bar there.
void choosePlatform();

} // namespace pm
