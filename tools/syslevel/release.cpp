/*
 * Turns a system's os-release file into the one entry that stands for its release. releaseEntry
 * reads and parses the file, then fills the entry, with a fallback for most values a distribution
 * may leave out. A missing or unreadable file gives a message and no entry, while malformed lines
 * give a message and the entry is still made.
 */
#include "component_kinds.h"
#include "sources.h"
#include "text.h"

namespace syslevel {

// An absent key and a blank value both come back empty, so callers test only for empty.
static std::string field(const OsRelease& release, const char* key) {
    auto it = release.fields.find(key);
    return it == release.fields.end() ? std::string() : std::string(trim(it->second));
}

static std::string firstWord(std::string_view text) {
    text = trim(text);
    return std::string(nextWord(text));
}

std::string sourceNote(std::string_view package, std::string_view source) {
    return source.empty() || source == package ? std::string() : "source " + std::string(source);
}

std::string nameAndVersionTag(std::string_view name, std::string_view version) {
    std::string tag(name);
    // The version is added only when it fits whole: "Debian" and "12" need 6 + 1 + 2 = 9
    // characters. The name itself is never cut here.
    if (!version.empty() && tag.size() + 1 + version.size() <= kTabChars)
        tag += ' ' + std::string(version);
    return tag;
}

// Debian names its point release in /etc/debian_version; derivatives keep
// Debian's text there, which is not their own level.
static std::string pointRelease(const Root& root, const std::string& id) {
    if (id != "debian")
        return {};
    auto point = root.read("/etc/debian_version", 256);
    std::string_view text = point.text;
    auto line = trim(nextLine(text));
    // Debian's testing release has text such as "trixie/sid" here, so only a line starting with a
    // digit counts as a level.
    return line.empty() || line.front() < '0' || line.front() > '9' ? std::string()
                                                                    : std::string(line);
}

std::optional<Entry> releaseEntry(const Root& root, Messages& messages) {
    std::string file = "/etc/os-release";
    auto text = root.read(file);
    // Only a missing file leads to the second path; one that exists but fails to read is reported
    // below.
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
    entry.name = !name.empty() ? name : !id.empty() ? id : "Linux";
    // "Debian GNU/Linux 12 (bookworm)" behind the name says only the rest.
    entry.description = field(release, "PRETTY_NAME");
    // The space in the test keeps a name from matching the start of a longer word. The example
    // becomes "release 12 (bookworm)".
    if (entry.description.starts_with(entry.name + ' '))
        entry.description = "release " + entry.description.substr(entry.name.size() + 1);
    entry.category = Category::Release;
    entry.package = entry.name;
    entry.upstream = versionId;
    entry.kind = kinds::kRelease.kind;
    entry.tag = nameAndVersionTag(firstWord(entry.name), versionId);
    entry.version = versionId;
    auto codename = field(release, "VERSION_CODENAME");
    entry.id = !codename.empty() ? codename : !id.empty() ? id : "linux";
    entry.type = kinds::kRelease.type;
    // A point release such as "12.5" goes before the plain "12" of VERSION_ID.
    entry.current = pointRelease(root, id);
    if (entry.current.empty())
        entry.current = !versionId.empty() ? versionId : field(release, "VERSION");
    return entry;
}

} // namespace syslevel
