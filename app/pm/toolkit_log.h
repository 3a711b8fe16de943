// What the toolkit writes of its own accord.
#pragma once

namespace pm {

// Before the layer starts the toolkit: its debug, informational and warning
// lines (a missing XDG_RUNTIME_DIR, say) go nowhere, as a windowed program's
// user cannot act on them; critical and fatal ones are still written. Where
// the user asks for the toolkit's logging (QT_LOGGING_RULES), it stays as
// the toolkit has it.
void quietToolkitLog();

} // namespace pm
