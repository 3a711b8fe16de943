// The pure parts of the syslevel command: parsers of the system's own files
// and the writer of one report block. None of them touches the file system,
// so each can be fed arbitrary bytes.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace syslevel {

// os-release: KEY=value lines with shell-style quoting.
struct OsRelease {
    std::map<std::string, std::string> fields;
    int malformedLines = 0;
};
OsRelease parseOsRelease(std::string_view text);

// One stanza of the dpkg status database. The views point into the parsed text.
struct DpkgPackage {
    std::string_view name;
    std::string_view version;
    std::string_view architecture;
    std::string_view summary; // first line of Description
    bool essential = false;
    bool installed = false; // Status: install|hold ok installed
    bool multiArchSame = false;
};
struct DpkgStatus {
    std::vector<DpkgPackage> packages; // every stanza with a Package field
    std::vector<std::string> problems; // "line N: ..." for what was skipped
};
DpkgStatus parseDpkgStatus(std::string_view text);

// One "upgrade <pkg>:<arch> <old> <new>" line of dpkg.log.
struct DpkgUpgrade {
    std::string_view package;
    std::string_view architecture; // empty when the log names no architecture
    std::string_view from;
    std::string_view to;
};
std::vector<DpkgUpgrade> parseDpkgLog(std::string_view text);

// The version the package had before the latest upgrade (in log order) to its
// installed version; empty when the log records none. Reinstalls of the same
// version are not upgrades.
std::string_view priorVersion(const std::vector<DpkgUpgrade>& upgrades, std::string_view package,
                              std::string_view architecture, std::string_view installed);

// What one report block says about one component, before it is made safe.
struct Entry {
    std::string file;        // where the information came from
    std::string description; // what the component is
    std::string kind;        // one word of 16 or more characters in front of the tag
    std::string tag;         // what the tab label should read
    std::string version;
    std::string id;
    std::string type; // two-letter type code
    std::string current;
    std::string prior;
};

// Printable ASCII only: a tab becomes a blank, a UTF-8 sequence or any other
// byte outside 32..126 becomes one '?'.
std::string printable(std::string_view text);

// The text cut to at most max characters, its last one a '~' when cut.
std::string abbreviate(std::string_view text, std::size_t max);

// Debian versions without their epoch ("1:2.3-4" gives "2.3-4").
std::string_view withoutEpoch(std::string_view version);

// Longest line of a block, not counting its line end: the reader takes at
// most 99 characters including the line end.
inline constexpr std::size_t kMaxLine = 98;

// Seven lines: file, name, version and id, type, current CSD, prior CSD, and
// an empty separator line.
std::string formatBlock(const Entry& entry);

} // namespace syslevel
