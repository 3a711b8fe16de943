#include "sources.h"
#include "text.h"

namespace syslevel {

static std::string field(const OsRelease& release, const char* key) {
    auto it = release.fields.find(key);
    return it == release.fields.end() ? std::string() : std::string(trim(it->second));
}

static std::string firstWord(std::string_view text) {
    text = trim(text);
    return std::string(nextWord(text));
}

std::optional<Entry> releaseEntry(const Root& root, Messages& messages) {
    std::string file = "/etc/os-release";
    auto text = root.read(file);
    if (text.missing) {
        file = "/usr/lib/os-release";
        text = root.read(file);
    }
    if (text.missing) {
        messages.emplace_back("no os-release in /etc or /usr/lib");
        return std::nullopt;
    }
    if (!text.error.empty()) {
        messages.push_back(file + ": " + text.error);
        return std::nullopt;
    }
    auto release = parseOsRelease(text.text);
    if (release.malformedLines > 0)
        messages.push_back(file + ": " + std::to_string(release.malformedLines) +
                           " malformed line(s) skipped");

    auto name = field(release, "NAME");
    auto id = field(release, "ID");
    auto versionId = field(release, "VERSION_ID");
    if (versionId.empty())
        versionId = field(release, "BUILD_ID");

    Entry entry;
    entry.file = file;
    entry.description = field(release, "PRETTY_NAME");
    if (entry.description.empty())
        entry.description = name + ' ' + field(release, "VERSION");
    entry.kind = "operating-system";
    entry.tag = firstWord(name.empty() ? (id.empty() ? "Linux" : id) : name);
    if (!versionId.empty())
        entry.tag += ' ' + versionId;
    entry.version = versionId;
    entry.id = id.empty() ? "linux" : id;
    entry.type = "OS";
    // Debian and its derivatives name their point release here.
    auto point = root.read("/etc/debian_version");
    std::string_view pointText = point.text;
    auto pointRelease = trim(nextLine(pointText));
    entry.current = pointRelease.empty() ? versionId : std::string(pointRelease);
    entry.prior = "none";
    return entry;
}

} // namespace syslevel
