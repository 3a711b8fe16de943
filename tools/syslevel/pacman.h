// pacman's local database and log, read below a root.
#pragma once

#include "family_priors.h"
#include "root.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace syslevel {

inline constexpr const char* kPacmanLocal = "/var/lib/pacman/local";
inline constexpr const char* kPacmanLog = "/var/log/pacman.log";

// One package's desc file: "%FIELD%" lines, each followed by its values and
// an empty line.
struct PacmanPackage {
    std::string name, version, description, base, arch;
    std::vector<std::string> depends; // names only, without version constraints
    std::string folder;               // its folder in the local database
};
PacmanPackage parsePacmanDesc(std::string_view text);

// Most dependencies kept of one package.
inline constexpr std::size_t kMaxDepends = 256;

// One "[date] [ALPM] upgraded NAME (OLD -> NEW)" line, or installed,
// reinstalled, downgraded, removed.
struct PacmanEvent {
    std::string_view date;
    std::string_view action; // "upgraded", "installed", ...
    std::string_view package;
    std::string_view from; // empty for installed, reinstalled, removed
    std::string_view to;   // the version the action leaves; for removed the old one
};
std::optional<PacmanEvent> parsePacmanLogLine(std::string_view line);

struct PacmanDatabase {
    std::vector<PacmanPackage> packages; // those asked for that are installed, by name
    std::vector<std::string> problems;
};

// Whether root holds a pacman database.
bool hasPacmanDatabase(const Root& root);

// The installed packages of the given names. A folder is NAME-VERSION-REL;
// only the folders of the names asked for are read.
PacmanDatabase readPacmanPackages(const Root& root, const std::set<std::string>& names);

// Every installed package but those named, at most max, by name; of each
// desc at most 64 KiB is read, of all of them together at most 256 MiB.
PacmanDatabase readOtherPacmanPackages(const Root& root, const std::set<std::string>& named,
                                       std::size_t max);

// The changes in pacman.log, fed to priors; false when there is no log.
bool readPacmanLog(const Root& root, PriorLevels& priors, std::vector<std::string>& problems);

} // namespace syslevel
