// The pure parts of the syslevel command: parsers of the system's own files
// and the writer of one report block. None of them touches the file system,
// so each can be fed arbitrary bytes.
#pragma once

#include "family_priors.h"
#include "report_form.h"
#include "version_order.h"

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
    std::string state;      // the Status field's words: "install ok installed", ...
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

// One "<date> <time> upgrade|install <pkg>[:<arch>] <old> <new>" line of
// dpkg.log: how a version came in. dpkg logs a downgrade as an upgrade.
struct DpkgLogEvent {
    bool upgrade = false; // else an install of a package that was not installed
    std::string_view date;
    std::string_view time;
    std::string_view package;
    std::string_view architecture; // empty when the log names no architecture
    std::string_view from;
    std::string_view to;
};
std::optional<DpkgLogEvent> parseDpkgLogLine(std::string_view line);

// An installed package whose prior level is looked for.
struct Installed {
    std::string name;
    std::string architecture;
    std::string version;
};

// The level before the last upgrade to the installed version, and when
// that upgrade was (date and time as the log has them); empty when the log
// records none.
struct Prior {
    std::string version;
    std::string date;
    std::string since; // when the installed version came in, by an upgrade or an install
};

// The prior levels of some installed packages from dpkg's logs, fed newest
// log first, each log from its start: dpkg's lines fed to the one prior-level
// finder of every family (PriorLevels). A line of another architecture
// counts where one of the two is "all" (dpkg logs a change between "all"
// and a machine's architecture under the old one). Within a log the latest
// line that brought the installed version in decides: an upgrade to it
// gives its old version, an install of it (after a removal) none; a
// reinstall of the same version counts for nothing. Once a log has decided
// for a package, older logs cannot change it.
class PriorFinder {
  public:
    explicit PriorFinder(const std::vector<Installed>& packages);

    void line(std::string_view line);      // one line of the log being read
    void endLog() { m_levels.endOfLog(); } // older logs come next
    bool done() const { return m_levels.allSettled(); }

    std::vector<Prior> priors() const;

  private:
    PriorLevels m_levels{false};
    std::size_t m_count = 0;
};

// The prior levels of packages from whole logs given newest first.
std::vector<Prior> priorLevels(const std::vector<Installed>& packages,
                               const std::vector<std::string_view>& logsNewestFirst);

// What one report block says about one component, before it is made safe.
// Texts are UTF-8; the block holds them in code page 437.
enum class Category { Release, Kernel, Package };

struct Entry {
    Category category = Category::Package;
    std::string package;          // the package; for release and kernel the report's name
    std::string architecture;     // empty when unknown
    std::string source;           // the source package; empty for release and kernel
    std::string upstream;         // the upstream version; empty when unknown
    std::string priorDate;        // when the prior level was replaced, from dpkg's log
    std::string since;            // when the installed level came in (upgrade or install)
    std::string state;            // the package system's state of it; empty: installed
    std::string file;             // where the information came from
    std::string name;             // the component's name, first on the status line
    std::string note;             // said on the name line in front of the description
    std::string description;      // what the component is
    std::string kind;             // one word of 16 or more characters in front of the tag
    std::string tag;              // what the tab label should read
    std::string version;          // the version the page's version field shortens
    std::string id;               // the component id, at most kIdChars characters
    std::string type;             // two-letter type code
    std::string current;          // full installed level
    std::string prior;            // full level before the last upgrade; empty when none
    bool focusOnAbi = false;      // a kernel release: without a prior, show its ABI number
    std::optional<Family> family; // whose rules order the levels; none without a package system
};

// The report form's limits as the writer counts them: blocks, the longest
// line before its line end, and the mark of a cut.
inline constexpr std::size_t kMaxBlocks = report_form::kMaxComponents;
inline constexpr std::size_t kMaxLine = report_form::kLineTextChars;
using report_form::kCutMark;

// How many characters each page field shows behind its leading blank, and
// the longest tab label.
inline constexpr std::size_t kVersionChars = report_form::kShownVersionChars;
inline constexpr std::size_t kIdChars = report_form::kShownIdChars;
inline constexpr std::size_t kCsdChars = report_form::kShownCsdChars;
inline constexpr std::size_t kTabChars = report_form::kTabLabelChars;

// Report text: code page 437 for what it has, '?' for the rest and for
// control characters; a tab becomes a blank.
std::string reportText(std::string_view utf8);

// The text cut to at most max characters, its last one the cut mark when cut.
std::string abbreviate(std::string_view text, std::size_t max);

// Debian versions without their epoch ("1:2.3-4" gives "2.3-4").
std::string_view withoutEpoch(std::string_view version);
// Without the epoch and the Debian revision ("1:2.3-4" gives "2.3").
std::string_view upstreamVersion(std::string_view version);

// The version field: whole leading components of at most kVersionChars
// characters ("2.36" gives "2", "5.2.15" gives "5.2"), else a marked cut.
std::string shortVersion(std::string_view version);

// The current and prior CSD fields: each level whole when it fits
// kCsdChars, otherwise a short form with the cut mark that keeps a part
// in which the two differ.
struct LevelForms {
    std::string current;
    std::string prior;
};
// Forms of the same shape that would read in the opposite order of the
// change (by the family's rules) show where the two really differ instead.
LevelForms levelForms(std::string_view current, std::string_view prior, bool focusOnAbi = false,
                      Family family = Family::Deb);

// Seven lines: file, name, version and id, type, current CSD, prior CSD, and
// an empty separator line.
std::string formatBlock(const Entry& entry);

// Makes the ids of all entries distinct, each at most kIdChars characters;
// an id that would repeat an earlier one keeps its end instead.
void distinctIds(std::vector<Entry>& entries);

// The tab label the reader takes from the entry's name line.
std::string tabOf(const Entry& entry);

// Makes the tabs of all entries distinct: each package's tab names the
// package itself (never the source it shares with others), tabs that
// would still repeat are numbered.
void distinctTabs(std::vector<Entry>& entries);

// A message for standard error: control characters and stray bytes of the
// machine's files become '?', so that none reaches the terminal raw.
std::string messageText(std::string_view utf8);

} // namespace syslevel
