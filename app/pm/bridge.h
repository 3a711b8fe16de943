// The event bridge: the toolkit's events on a window's widget become the
// platform's messages.
#pragma once

namespace pm {

void installBridge();
void removeBridge();

} // namespace pm
