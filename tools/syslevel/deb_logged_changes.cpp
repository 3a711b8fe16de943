// The dpkg backend's changes since a time: dpkg.log and its rotations.
#include "logged_changes.h"
#include "package_system.h"
#include "rotations.h"
#include "text.h"

namespace syslevel {

static std::string noneAsEmpty(std::string_view version) {
    return version == "<none>" ? std::string() : std::string(version.substr(0, kMaxFieldValue));
}

// "2024-01-01 10:00:00 upgrade|install|remove|purge pkg:arch old new".
void dpkgLoggedChanges(const Root& root, const std::string&, ChangeFolder& folder,
                       LoggedChanges& result) {
    readOldestFirst(root, logAndRotations(root, "/var/log", "dpkg.log"), result,
                    [&](std::string_view line) {
                        // Each nextWord takes its word off the front of line, so these reads must
                        // stay in field order.
                        auto date = nextWord(line), time = nextWord(line);
                        auto action = nextWord(line);
                        if (action != "upgrade" && action != "install" && action != "remove" &&
                            action != "purge")
                            return;
                        auto package = nextWord(line);
                        auto from = nextWord(line), to = trim(nextWord(line));
                        if (to.empty() || !trim(line).empty())
                            return;
                        auto colon = package.find(':');
                        LoggedEvent event{std::string(package.substr(0, colon)),
                                          colon == std::string_view::npos
                                              ? std::string()
                                              : std::string(package.substr(colon + 1)),
                                          noneAsEmpty(from), noneAsEmpty(to),
                                          logTime(std::string(date) + ' ' + std::string(time))};
                        folder.take(event);
                    });
}

} // namespace syslevel
