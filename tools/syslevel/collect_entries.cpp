// All components of the report, in report order: the release, then the
// kernel and the packages of the package system below the root (or the C
// library alone where no package database can be read).
#include "package_system.h"
#include "sources.h"
#include "text.h"

#include <algorithm>
#include <cstdlib>

namespace syslevel {

static bool isDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string pointReleaseOfBaseFiles(std::string_view version) {
    auto dot = version.find('.');
    if (dot == std::string_view::npos || !isDigits(version.substr(0, dot)))
        return {};
    auto major = std::string(version.substr(0, dot));
    auto plus = version.find('+');
    if (plus == std::string_view::npos)
        return isDigits(version.substr(dot + 1)) ? major + ".0" : std::string();
    auto point = version.substr(plus + 1);
    auto scheme = "deb" + major + "u";
    if (!point.starts_with(scheme) || !isDigits(point.substr(scheme.size())))
        return {};
    return major + "." + std::string(point.substr(scheme.size()));
}

// On Debian the point release comes with base-files: the upgrade that
// brought the installed base-files brought the release's level too, when
// base-files' version names the release the system says it is.
static void releasePrior(Entry& release, const std::vector<Entry>& packages) {
    for (auto& package : packages) {
        if (package.package != "base-files" || package.prior.empty())
            continue;
        if (pointReleaseOfBaseFiles(package.current) != release.current)
            return;
        release.prior = pointReleaseOfBaseFiles(package.prior);
        if (!release.prior.empty())
            release.priorDate = package.priorDate;
        return;
    }
}

static void ofFamily(std::vector<Entry>& entries, std::optional<Family> family) {
    for (auto& entry : entries)
        entry.family = family;
}

std::string cutShortLine(const Messages& messages) {
    std::vector<std::string> files;
    for (auto& message : messages) {
        bool cut = message.find("read no further") != std::string::npos ||
                   message.ends_with(" are kept") ||
                   message.find(": not read, ") != std::string::npos;
        auto file = message.substr(0, message.find(": "));
        if (cut && std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    }
    std::string line;
    for (auto& file : files)
        line += (line.empty() ? "cut short by syslevel's bounds: " : ", ") + file;
    return line;
}

Session currentSession() {
    auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    Session session;
    session.desktops = variable("XDG_CURRENT_DESKTOP");
    session.type = variable("XDG_SESSION_TYPE");
    if (session.type != "x11" && session.type != "wayland")
        session.type = !variable("WAYLAND_DISPLAY").empty() ? "wayland"
                       : !variable("DISPLAY").empty()       ? "x11"
                                                            : "";
    // The kernel ends the name with a line feed.
    const auto comm = Root().read("/proc/1/comm", 64);
    std::string_view name = comm.text;
    session.processOne = std::string(trim(nextLine(name)));
    return session;
}

std::vector<Entry> collectEntries(const Root& root, Messages& messages, const Session& session,
                                  std::vector<Entry>* others) {
    std::vector<Entry> entries;
    if (auto release = releaseEntry(root, messages))
        entries.push_back(std::move(*release));
    auto* held = heldPackageSystem(root);
    const auto& system = packageSystemOf(held);
    auto blocks = system.blocks(root, kMaxBlocks - entries.size(), session, messages, others);
    if (blocks.packagesRead && !entries.empty() && entries.front().category == Category::Release &&
        entries.front().prior.empty())
        releasePrior(entries.front(), blocks.entries);
    for (auto& entry : blocks.entries)
        entries.push_back(std::move(entry));
    if (!blocks.packagesRead)
        if (auto libc = libcEntry(root, messages))
            entries.push_back(std::move(*libc));
    distinctIds(entries);
    distinctTabs(entries);
    // Whose rules order the levels: the system's whose database is there,
    // also one syslevel does not read (such as rpm's ndb); none without any.
    std::optional<Family> family;
    if (held || blocks.packagesRead)
        family = system.family;
    ofFamily(entries, family);
    if (others)
        ofFamily(*others, family);
    return entries;
}

} // namespace syslevel
