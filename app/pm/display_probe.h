// The display the toolkit would open, tried before the toolkit starts: the
// toolkit aborts when it cannot open one, and waits without end on a display
// server that takes the connection but never answers.
#pragma once

#include <string>

namespace pm {

// Empty when the display answers (or the platform needs none); else one
// line, without the program's name, that says why not and what works.
std::string displayProblem();

// Whether the Wayland compositor that the display check found offers to
// draw windows' decorations itself (xdg-decoration: KWin, sway; not weston
// nor mutter).
bool compositorDrawsDecorations();

} // namespace pm
