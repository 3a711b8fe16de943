#include "sources.h"

#include <algorithm>

namespace syslevel {

static constexpr const char* kStatusFile = "/var/lib/dpkg/status";
static constexpr std::size_t kMaxProblems = 10;

static void reportProblems(const std::vector<std::string>& problems, Messages& messages) {
    for (std::size_t i = 0; i < problems.size() && i < kMaxProblems; ++i)
        messages.push_back(std::string(kStatusFile) + ": " + problems[i]);
    if (problems.size() > kMaxProblems)
        messages.push_back(std::string(kStatusFile) + ": " +
                           std::to_string(problems.size() - kMaxProblems) + " more problem(s)");
}

// Rotated log first, so that later upgrades come later.
static std::vector<FileText> readLogs(const Root& root, Messages& messages) {
    std::vector<FileText> texts;
    for (const char* file : {"/var/log/dpkg.log.1", "/var/log/dpkg.log"}) {
        auto log = root.read(file);
        if (!log.error.empty() && !log.missing)
            messages.push_back(std::string(file) + ": " + log.error);
        texts.push_back(std::move(log));
    }
    return texts;
}

static Entry packageEntry(const DpkgPackage& package, const std::vector<DpkgUpgrade>& upgrades) {
    Entry entry;
    entry.file = "/var/lib/dpkg/info/" + std::string(package.name);
    if (package.multiArchSame && !package.architecture.empty())
        entry.file += ":" + std::string(package.architecture);
    entry.file += ".list";
    entry.description = package.summary;
    entry.kind = "Debian-essential";
    entry.tag = package.name;
    entry.version = withoutEpoch(package.version);
    entry.id = package.name;
    entry.type = "EP";
    entry.current = entry.version;
    entry.prior =
        withoutEpoch(priorVersion(upgrades, package.name, package.architecture, package.version));
    if (entry.prior.empty())
        entry.prior = "none";
    return entry;
}

std::optional<std::vector<Entry>> packageEntries(const Root& root, std::size_t max,
                                                 Messages& messages) {
    auto status = root.read(kStatusFile);
    if (!status.error.empty()) {
        if (!status.missing || root.exists("/var/lib/dpkg"))
            messages.push_back(std::string(kStatusFile) + ": " + status.error);
        return std::nullopt;
    }
    auto database = parseDpkgStatus(status.text);
    reportProblems(database.problems, messages);

    std::vector<const DpkgPackage*> essential;
    for (auto& package : database.packages)
        if (package.essential && package.installed)
            essential.push_back(&package);
    std::stable_sort(essential.begin(), essential.end(),
                     [](auto* a, auto* b) { return a->name < b->name; });
    if (essential.size() > max) {
        messages.push_back(std::to_string(essential.size()) + " essential packages; the first " +
                           std::to_string(max) + " by name are reported");
        essential.resize(max);
    }

    auto logs = readLogs(root, messages);
    std::vector<DpkgUpgrade> upgrades;
    for (auto& log : logs) {
        auto more = parseDpkgLog(log.text);
        upgrades.insert(upgrades.end(), more.begin(), more.end());
    }

    std::vector<Entry> entries;
    for (auto* package : essential) {
        if (package->version.empty())
            messages.push_back(std::string(kStatusFile) + ": " + std::string(package->name) +
                               " has no Version");
        entries.push_back(packageEntry(*package, upgrades));
    }
    return entries;
}

std::vector<Entry> collectEntries(const Root& root, Messages& messages) {
    std::vector<Entry> entries;
    if (auto release = releaseEntry(root, messages))
        entries.push_back(std::move(*release));
    if (auto kernel = kernelEntry(root, messages))
        entries.push_back(std::move(*kernel));
    auto packages = packageEntries(root, kMaxBlocks - entries.size(), messages);
    if (!packages) {
        if (auto libc = libcEntry(root, messages))
            entries.push_back(std::move(*libc));
    } else {
        for (auto& entry : *packages)
            entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace syslevel
