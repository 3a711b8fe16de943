// The pure parts of the syslevel command: parsers of the system's own files
// and the writer of one report block. None of them touches the file system,
// so each can be fed arbitrary bytes.
#pragma once

#include "report_form.h"

#include <cstddef>
#include <map>
#include <optional>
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

// One stanza of the dpkg status database.
struct DpkgPackage {
    std::string name;
    std::string version;
    std::string architecture;
    std::string source;  // the Source field's package name; empty when there is none
    std::string summary; // first line of Description
    bool essential = false;
    bool installed = false; // Status: install|hold ok installed
    bool multiArchSame = false;
};

// Longest field value kept; the rest of a longer one is dropped.
inline constexpr std::size_t kMaxFieldValue = 512;
// Problem texts kept; further problems are only counted.
inline constexpr std::size_t kMaxProblemTexts = 10;

// The status database line by line: each finished stanza with a Package
// field goes to the caller, problems are counted.
class DpkgStatusParser {
  public:
    // The stanza just finished, or nothing.
    std::optional<DpkgPackage> line(std::string_view line);
    std::optional<DpkgPackage> finish();

    std::size_t problemCount = 0;
    std::vector<std::string> problems; // "line N: ..." of the first kMaxProblemTexts

  private:
    std::optional<DpkgPackage> endStanza();
    void problem(std::size_t lineNumber, const char* what);

    DpkgPackage m_package;
    bool m_inStanza = false;
    std::size_t m_stanzaLine = 0;
    std::size_t m_lineNumber = 0;
};

struct DpkgStatus {
    std::vector<DpkgPackage> packages; // every stanza with a Package field
    std::vector<std::string> problems; // the first few, "line N: ..."
    std::size_t problemCount = 0;
};
DpkgStatus parseDpkgStatus(std::string_view text);

// One "upgrade <pkg>:<arch> <old> <new>" line of dpkg.log.
struct DpkgUpgrade {
    std::string_view package;
    std::string_view architecture; // empty when the log names no architecture
    std::string_view from;
    std::string_view to;
};
std::optional<DpkgUpgrade> parseDpkgLogLine(std::string_view line);
std::vector<DpkgUpgrade> parseDpkgLog(std::string_view text);

// Whether upgrade is one to the installed version of package:architecture
// (a reinstall of the same version is none).
bool upgradesTo(const DpkgUpgrade& upgrade, std::string_view package, std::string_view architecture,
                std::string_view installed);

// The version the package had before the latest upgrade (in log order) to its
// installed version; empty when the log records none.
std::string_view priorVersion(const std::vector<DpkgUpgrade>& upgrades, std::string_view package,
                              std::string_view architecture, std::string_view installed);

// What one report block says about one component, before it is made safe.
// Texts are UTF-8; the block holds them in code page 437.
struct Entry {
    std::string file;        // where the information came from
    std::string name;        // the component's name, first on the status line
    std::string description; // what the component is
    std::string kind;        // one word of 16 or more characters in front of the tag
    std::string tag;         // what the tab label should read
    std::string version;     // the version the page's version field shortens
    std::string id;          // the component id, at most kIdWidth characters
    std::string type;        // two-letter type code
    std::string current;     // full installed level
    std::string prior;       // full level before the last upgrade; empty when none
    bool focusOnAbi = false; // a kernel release: without a prior, show its ABI number
};

// How many characters each page field shows behind its leading blank.
inline constexpr std::size_t kVersionWidth = 3;
inline constexpr std::size_t kIdWidth = 8;
inline constexpr std::size_t kCsdWidth = 7;
inline constexpr std::size_t kTabWidth = 16;

// Report text: code page 437 for what it has, '?' for the rest and for
// control characters; a tab becomes a blank.
std::string reportText(std::string_view utf8);

// The text cut to at most max characters, its last one the cut mark when cut.
std::string abbreviate(std::string_view text, std::size_t max);

// Debian versions without their epoch ("1:2.3-4" gives "2.3-4").
std::string_view withoutEpoch(std::string_view version);
// Without the epoch and the Debian revision ("1:2.3-4" gives "2.3").
std::string_view upstreamVersion(std::string_view version);

// The version field: whole leading components of at most kVersionWidth
// characters ("2.36" gives "2", "5.2.15" gives "5.2"), else a marked cut.
std::string shortVersion(std::string_view version);

// The current and prior CSD fields: each level whole when it fits
// kCsdWidth, otherwise a short form with the cut mark that keeps a part
// in which the two differ.
struct LevelForms {
    std::string current;
    std::string prior;
};
LevelForms levelForms(std::string_view current, std::string_view prior, bool focusOnAbi = false);

// Longest line of a block, not counting its line end: the reader takes at
// most 99 characters including the line end.
inline constexpr std::size_t kMaxLine = 98;

// Seven lines: file, name, version and id, type, current CSD, prior CSD, and
// an empty separator line.
std::string formatBlock(const Entry& entry);

// Makes the ids of all entries distinct, each at most kIdWidth characters;
// an id that would repeat an earlier one keeps its end instead.
void distinctIds(std::vector<Entry>& entries);

} // namespace syslevel
