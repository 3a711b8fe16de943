// Where an rpm system records its package changes: dnf's history
// database, dnf's rpm log and its rotations, zypper's history.
#pragma once

#include "family_priors.h"
#include "root.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace syslevel {

inline constexpr const char* kDnfHistory = "/var/lib/dnf/history.sqlite";
inline constexpr const char* kDnfRpmLog = "/var/log/dnf.rpm.log";
inline constexpr const char* kZyppHistory = "/var/log/zypp/history";

// The dnf history's actions (libdnf's TransactionItemAction).
enum DnfAction : int {
    kInstall = 1,
    kDowngrade = 2,
    kDowngraded = 3,
    kUpgrade = 6,
    kUpgraded = 7,
    kRemove = 8,
    kReinstall = 9,
};

// "name-[epoch:]version-release.arch", as the logs name a package.
struct Nevra {
    std::string_view name;
    std::string evr; // "[epoch:]version-release"
    std::string_view arch;
};
std::optional<Nevra> parseNevra(std::string_view text);

// "2024-01-30T10:00:00+0000 SUBDEBUG Upgrade: glibc-2.38-16.fc39.x86_64"
struct DnfRpmLogLine {
    std::string_view date;
    std::string_view action; // Install(ed), Upgrade(d), Downgrade(d), Reinstall(ed), Erase(d)
    Nevra package;
};
std::optional<DnfRpmLogLine> parseDnfRpmLogLine(std::string_view line);

// "2024-01-30 10:00:00|install|glibc|2.38-16.1|x86_64|root@host|repo|sum|"
struct ZyppHistoryLine {
    std::string_view date, action, name, evr, arch;
};
std::optional<ZyppHistoryLine> parseZyppHistoryLine(std::string_view line);

using Problems = std::vector<std::string>;

// Each reader feeds the changes it finds to priors and says whether its
// source was there to read.
bool readDnfHistory(const Root& root, PriorLevels& priors, Problems& problems);
// dnf.rpm.log, then its rotations (.1, .2, ... and dated ones, newest first).
bool readDnfRpmLogs(const Root& root, PriorLevels& priors, Problems& problems);
// The previous install of the same name and architecture is the prior.
bool readZyppHistory(const Root& root, PriorLevels& priors, Problems& problems);

} // namespace syslevel
