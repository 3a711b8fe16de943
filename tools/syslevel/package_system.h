// One interface to the package system of the reported system, with three
// equal backends: dpkg (deb_packages.cpp, deb_logged_changes.cpp), rpm
// (rpm_family.cpp, rpm_logged_changes.cpp) and pacman (pacman_family.cpp,
// pacman_logged_changes.cpp). The report and the snapshot take their
// blocks through it, --since DATE|AGE the changes its logs hold.
#pragma once

#include "families.h"
#include "logged_changes.h"
#include "sources.h"
#include "version_order.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace syslevel {

// The report's blocks after the release: the kernel first, then the
// packages.
struct SystemBlocks {
    std::vector<Entry> entries;
    bool packagesRead = false; // whether the package database could be read
};

struct PackageSystem {
    Family family; // whose rules order its levels
    // Whether root holds this system's database, readable or not.
    bool (*holds)(const Root& root);
    // The blocks after the release, at most max in all; with others, every
    // other package it records goes there. Where its database cannot be
    // read (a message says why), the kernel alone.
    SystemBlocks (*blocks)(const Root& root, std::size_t max, const Session& session,
                           Messages& messages, std::vector<Entry>* others);
    // What its logs hold since a time, in the logs' local time
    // ("YYYY-MM-DD HH:MM:SS"): each change goes to folder, what could not
    // be read to result's messages.
    void (*logged)(const Root& root, const std::string& since, ChangeFolder& folder,
                   LoggedChanges& result);
};

extern const PackageSystem kDpkgSystem;
extern const PackageSystem kRpmSystem;
extern const PackageSystem kPacmanSystem;

// The system whose database root holds: dpkg's where its status database
// is, else rpm's, else pacman's; nothing without any of them.
const PackageSystem* heldPackageSystem(const Root& root);

// The system to read below root: the one it holds, else dpkg's, whose
// reader says what is missing where /var/lib/dpkg is there.
inline const PackageSystem& packageSystemOf(const PackageSystem* held) {
    return held ? *held : kDpkgSystem;
}

// The blocks of an rpm or pacman system from its components: the family's
// kernel, else the one found in /boot or /lib/modules, then the others.
SystemBlocks familyBlocks(const Root& root, std::optional<FamilyReport> report, std::size_t max,
                          Messages& messages, std::vector<Entry>* others);

} // namespace syslevel
