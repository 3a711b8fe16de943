#include "component_kinds.h"
#include "sources.h"

#include <algorithm>
#include <set>
#include <sys/utsname.h>

namespace syslevel {

// Kernel releases in Debian's order ("6.1.0-9-amd64" before "6.1.0-18-amd64");
// names that are no version at all by their digit runs.
static int compareReleases(std::string_view a, std::string_view b) {
    return sortOrder(Family::Deb, a, b);
}

// "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1 (2024-02-01)" names the upstream
// version of Debian's kernel build.
static std::string upstreamOfBuild(std::string_view build) {
    auto at = build.find("Debian ");
    if (at == std::string_view::npos)
        return {};
    auto rest = build.substr(at + 7);
    auto word = rest.substr(0, rest.find(' '));
    if (word.empty() || word.front() < '0' || word.front() > '9')
        return {};
    return std::string(upstreamVersion(word));
}

// Releases with an image in /boot or modules in /lib/modules, oldest first:
// the newest kMaxKernels of them, however many there are.
static constexpr std::size_t kMaxKernels = 64;

static std::vector<std::string> installedKernels(const Root& root) {
    auto older = [](const std::string& a, const std::string& b) {
        int order = compareReleases(a, b);
        return order != 0 ? order < 0 : a < b;
    };
    std::set<std::string, decltype(older)> releases(older);
    auto take = [&](std::string_view release) {
        // A release begins with its version: "vmlinuz-linux" (Arch names the
        // image after the package) and Fedora's rescue image are none.
        if (release.empty() || release.size() > 256 || release.front() < '0' ||
            release.front() > '9' || release.find("-rescue-") != std::string_view::npos)
            return;
        releases.emplace(release);
        if (releases.size() > kMaxKernels)
            releases.erase(releases.begin());
    };
    root.forEachName("/boot", [&](std::string_view name) {
        if (name.starts_with("vmlinuz-"))
            take(name.substr(8));
    });
    root.forEachName("/lib/modules", take);
    return {releases.begin(), releases.end()};
}

static std::string kernelFile(const Root& root, const std::string& release) {
    for (auto file : {"/boot/vmlinuz-" + release, "/lib/modules/" + release})
        if (root.exists(file))
            return file;
    return "/proc/sys/kernel/osrelease";
}

// The running kernel, or below a root the newest one installed there.
std::optional<Entry> kernelEntry(const Root& root, Messages& messages) {
    auto installed = installedKernels(root);
    Entry entry;
    entry.name = "Linux";
    entry.category = Category::Kernel;
    if (root.isRunningSystem()) {
        utsname names;
        if (uname(&names) != 0) {
            messages.emplace_back("uname failed");
            return std::nullopt;
        }
        entry.name = names.sysname;
        entry.current = names.release;
        entry.description = std::string("running kernel, ") + names.machine;
        entry.architecture = names.machine;
        entry.upstream = upstreamOfBuild(names.version);
    } else if (installed.empty()) {
        messages.emplace_back("no kernel in /boot or /lib/modules");
        return std::nullopt;
    } else {
        entry.current = installed.back();
        entry.description = "newest installed kernel";
    }
    entry.file = kernelFile(root, entry.current);
    entry.package = entry.name;
    entry.kind = kinds::kKernel.kind;
    entry.tag = entry.current;
    entry.version = entry.current;
    entry.id = "linux";
    entry.type = kinds::kKernel.type;
    entry.focusOnAbi = true;
    for (auto& release : installed)
        if (compareReleases(release, entry.current) < 0)
            entry.prior = release;
    return entry;
}

} // namespace syslevel
