// Snapshots: the full facts of each component as one JSON object per line
// (syslevel --json), read back and compared (syslevel --since).
#pragma once

#include "syslevel.h"
#include "utf8_text.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace syslevel {

// The snapshot's form; a later form gets another number.
inline constexpr int kSnapshotSchema = 1;

// One line of a snapshot, without its line end; reportPosition is the
// entry's block in the report (from 1), 0 for a package not on it.
std::string snapshotLine(const Entry& entry, std::size_t reportPosition = 1);

// What a snapshot holds of one component; empty texts where it holds null.
struct Component {
    std::string kind; // "release", "kernel" or "package"
    std::string package;
    std::string architecture;
    std::string source;
    std::string version;
    std::string prior;
    std::string priorDate;
    // Whose rules order the levels; none where the system had none of
    // their databases. A snapshot without the key is Debian's, as syslevel
    // wrote them before it ordered other families.
    std::optional<Family> family;
    // A package's state: dpkg's status words ("install ok unpacked") or
    // "installed"; empty for the release and kernel.
    std::string state;
    std::string date; // when the level came in, from the package system's log
    // Whether the component is on the report; nothing for a snapshot of the
    // older form, which held the report's components alone.
    std::optional<bool> onReport;
};
Component componentOf(const Entry& entry, bool onReport = true);

struct Snapshot {
    std::vector<Component> components;
    std::string error; // why the text is no snapshot; empty when it is one
};
// At most kMaxSnapshotComponents components, each a flat object of at
// most kMaxSnapshotLine bytes (syslevel writes no field longer than
// kMaxSnapshotField bytes, so its own lines stay far below); other texts
// are refused before they are parsed.
inline constexpr std::size_t kMaxSnapshotComponents = 100000;
inline constexpr std::size_t kMaxSnapshotLine = 1 << 20;
inline constexpr std::size_t kMaxSnapshotField = 4096;
Snapshot readSnapshot(std::string_view text);

// A component whose level differs between two snapshots, ordered by the
// rules of the family both are of (of the one that has a family, Debian's
// where neither has). "changed" where a level is no version those rules
// can order, or the two are of different families; "state" where only the
// package's state changed. A package whose files are gone (dpkg's
// config-files, not-installed) counts as not there. Against a snapshot of
// the older form, which held the report's components alone, only the
// other side's report components are compared.
struct Change {
    std::string change; // "upgraded", "downgraded", "new", "removed", "changed", "state"
    std::optional<Component> before, after;
    std::string when; // when it was, where a log says so; else the after side's date
};
// The changes from before to after: in the order of after, then the
// removed ones in the order of before.
std::vector<Change> changesBetween(const std::vector<Component>& before,
                                   const std::vector<Component>& after);

// A note that the two snapshots are of different families, so that their
// levels are not ordered; empty when they are not.
std::string familyMismatch(const std::vector<Component>& before,
                           const std::vector<Component>& after);

// One line of syslevel --since --json, without its line end.
std::string changeLine(const Change& change);

// The changes as a table of at most width characters a line (0: any).
std::string changeTable(const std::vector<Change>& changes, std::size_t width);

// A text as a JSON string: control characters escaped, every stray byte
// U+FFFD, so that the line stays valid JSON and moves no terminal (the
// tools' one writer of JSON strings).
using terminal_text::jsonString;

} // namespace syslevel
