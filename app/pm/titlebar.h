// The frame's own title bar, drawn by the layer where the window system
// draws none around a top-level frame: on Wayland, where the toolkit's
// decorations are turned off (they would offer a maximise button to every
// window) and the compositor offers none of its own.
#pragma once

#include "table.h"

#include <QSize>

namespace pm {

// True for a top-level frame with FCF_TITLEBAR on a platform whose window
// system draws no decorations around it.
bool drawsOwnTitleBar(const Window& w);
// The top-level toolkit window's size: the client, and the frame's own
// title bar above it where the layer draws one.
QSize topLevelSize(const Window& w);
// Puts the title bar at the top of the frame's toolkit window, once.
void addOwnTitleBar(Window& w);

} // namespace pm
