// What is installed on the reported system, as report entries: the release,
// the kernel, the C library, the init system, the windowing system, the
// desktop environment, the graphics stack, the toolkit and the essential
// packages.
#pragma once

#include "root.h"
#include "syslevel.h"

#include <optional>
#include <string>
#include <vector>

namespace syslevel {

using Messages = std::vector<std::string>;

// The graphical session of the running system: the desktops of
// XDG_CURRENT_DESKTOP (colon-separated) and the session's type, "x11" or
// "wayland" (empty when there is none or it is not known).
struct Session {
    std::string desktops;
    std::string type;
    // The name of what runs as process 1 ("systemd", "init", "sleep" in a
    // container); empty below a root, where what is installed counts.
    std::string processOne = {};
};

std::optional<Entry> releaseEntry(const Root& root, Messages& messages);
std::optional<Entry> kernelEntry(const Root& root, Messages& messages);
std::optional<Entry> libcEntry(const Root& root, Messages& messages);

// dpkg's packages for its backend (package_system.h): the packages users
// look for (C library, init system, windowing system, toolkit) where
// installed, then the essential packages by name, at most max in all.
// Missing when the system has no readable dpkg status database.
// With others, every other package dpkg knows (in any state but
// not-installed) goes there, for the snapshot.
std::optional<std::vector<Entry>> packageEntries(const Root& root, std::size_t max,
                                                 const Session& session, Messages& messages,
                                                 std::vector<Entry>* others = nullptr);

// The closing line of a run whose sources met their bounds: "cut short by
// syslevel's bounds: /var/lib/dpkg/status, /var/log/dpkg.log"; empty when
// none did. Each message that says so names its file first.
std::string cutShortLine(const Messages& messages);

// All entries of the report, at most kMaxBlocks, the release and kernel
// first, with distinct ids and tabs. With others, every other installed
// package goes there, by the package system's order of its database.
std::vector<Entry> collectEntries(const Root& root, Messages& messages, const Session& session = {},
                                  std::vector<Entry>* others = nullptr);

// The graphical session syslevel runs in, from its environment, and what
// runs as process 1 (/proc/1/comm).
Session currentSession();

// Debian's point release that a base-files version stands for, when it
// follows Debian's scheme: "12.4+deb12u5" gives "12.5", "12.4" gives "12.0".
std::string pointReleaseOfBaseFiles(std::string_view version);

// A tab tag of a name and a version: both when they fit, else the name.
std::string nameAndVersionTag(std::string_view name, std::string_view version);

// What the status line says of a package's source: "source glibc"; empty
// where the package is its own source.
std::string sourceNote(std::string_view package, std::string_view source);

} // namespace syslevel
