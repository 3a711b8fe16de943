#include "sources.h"

#include <algorithm>
#include <set>
#include <sys/utsname.h>

namespace syslevel {

static bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int compareVersions(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            auto startA = i, startB = j;
            while (startA < a.size() && a[startA] == '0')
                ++startA;
            while (startB < b.size() && b[startB] == '0')
                ++startB;
            i = startA;
            j = startB;
            while (i < a.size() && isDigit(a[i]))
                ++i;
            while (j < b.size() && isDigit(b[j]))
                ++j;
            if (i - startA != j - startB)
                return i - startA < j - startB ? -1 : 1;
            if (int c = a.substr(startA, i - startA).compare(b.substr(startB, j - startB)))
                return c < 0 ? -1 : 1;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

// Releases with an image in /boot or modules in /lib/modules, oldest first:
// the newest kMaxKernels of them, however many there are.
static constexpr std::size_t kMaxKernels = 64;

static std::vector<std::string> installedKernels(const Root& root) {
    auto older = [](const std::string& a, const std::string& b) {
        int order = compareVersions(a, b);
        return order != 0 ? order < 0 : a < b;
    };
    std::set<std::string, decltype(older)> releases(older);
    auto take = [&](std::string_view release) {
        // A release begins with its version: "vmlinuz-linux" (Arch names the
        // image after the package) and Fedora's rescue image are none.
        if (release.empty() || release.size() > 256 || !isDigit(release.front()) ||
            release.find("-rescue-") != std::string_view::npos)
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
    if (root.isRunningSystem()) {
        utsname names;
        if (uname(&names) != 0) {
            messages.emplace_back("uname failed");
            return std::nullopt;
        }
        entry.name = names.sysname;
        entry.current = names.release;
        entry.description = std::string("running kernel, ") + names.machine;
    } else if (installed.empty()) {
        messages.emplace_back("no kernel in /boot or /lib/modules");
        return std::nullopt;
    } else {
        entry.current = installed.back();
        entry.description = "newest installed kernel";
    }
    entry.file = kernelFile(root, entry.current);
    entry.kind = "Linux-kernel-release";
    entry.tag = entry.current;
    entry.version = entry.current;
    entry.id = "linux";
    entry.type = "KN";
    entry.focusOnAbi = true;
    for (auto& release : installed)
        if (compareVersions(release, entry.current) < 0)
            entry.prior = release;
    return entry;
}

} // namespace syslevel
