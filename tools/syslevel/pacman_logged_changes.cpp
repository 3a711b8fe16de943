// The pacman backend's changes since a time: pacman.log.
#include "logged_changes.h"
#include "package_system.h"
#include "pacman.h"

namespace syslevel {

// Passes the package changes in pacman.log to folder, oldest first; reinstalls are skipped because
// they leave the version as it was.
void pacmanLoggedChanges(const Root& root, const std::string&, ChangeFolder& folder,
                         LoggedChanges& result) {
    readOldestFirst(root, {kPacmanLog}, result, [&](std::string_view line) {
        auto event = parsePacmanLogLine(line);
        if (!event || event->action == "reinstalled")
            return;
        // A removal carries its old version in event->to, so that becomes the old side and the new
        // side stays empty.
        bool removed = event->action == "removed";
        folder.take({std::string(event->package),
                     {},
                     removed ? std::string(event->to) : std::string(event->from),
                     removed ? std::string() : std::string(event->to),
                     logTime(event->date)});
    });
}

} // namespace syslevel
