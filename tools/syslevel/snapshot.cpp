/*
 * Turns report entries into one flat JSON object per line, reads such lines back as components,
 * and compares two lists of components. An entry becomes a component either through its written
 * line and readSnapshot or directly through componentOf, and both ways lead to changesBetween.
 * That pairs the components of the two sides and judges each pair, and its changes are printed by
 * changeLine or changeTable. The functions share no state. Errors travel as texts, where an empty
 * one means success, so a caller looks at Snapshot::error before using the components.
 */
#include "snapshot.h"
#include "text.h"
#include "version_order.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace syslevel {

static const char* kindName(Category category) {
    switch (category) {
    case Category::Release:
        return "release";
    case Category::Kernel:
        return "kernel";
    case Category::Package:
        break;
    }
    return "package";
}

// A field's text, at most kMaxSnapshotField bytes, cut before a character.
static std::string_view bounded(std::string_view text) {
    if (text.size() <= kMaxSnapshotField)
        return text;
    // The byte at end is the first one dropped. While it continues a character, the cut moves back
    // to that character's first byte: a three-byte character starting at 4095 is left out whole
    // and 4095 bytes stay.
    auto end = kMaxSnapshotField;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// An empty text is written as null, which textField reads back as empty. The bound applies before
// escaping, so the written string can be longer than kMaxSnapshotField.
static std::string jsonOrNull(std::string_view text) {
    return text.empty() ? "null" : jsonString(bounded(text));
}

// An empty state of a package means installed and is spelled out here, so that in a snapshot an
// empty state is left to the release and kernel.
static std::string stateOf(const Entry& entry) {
    if (entry.category != Category::Package)
        return {};
    return entry.state.empty() ? "installed" : entry.state;
}

// Position 0 turns type, report, component_id and tab into null; the other fields do not depend on
// it.
std::string snapshotLine(const Entry& entry, std::size_t reportPosition) {
    std::string line = "{\"schema\":" + std::to_string(kSnapshotSchema);
    auto add = [&](const char* key, std::string_view text) {
        line += ",\"" + std::string(key) + "\":" + jsonOrNull(text);
    };
    bool onReport = reportPosition > 0;
    add("family", entry.family ? familyName(*entry.family) : "");
    add("kind", kindName(entry.category));
    add("type", onReport ? std::string_view(entry.type).substr(0, 2) : "");
    add("package", entry.package);
    add("architecture", entry.architecture);
    add("state", stateOf(entry));
    add("source", entry.source);
    add("version", entry.current);
    add("upstream", entry.upstream);
    add("prior", entry.prior);
    add("prior_date", entry.prior.empty() ? "" : entry.priorDate);
    // Without a date for the installed level, the date its prior level was replaced serves, since
    // the same upgrade did both. componentOf applies the same rule, and the two must stay alike
    // for their dates to agree.
    add("date", entry.since.empty() && !entry.prior.empty() ? entry.priorDate : entry.since);
    add("description", entry.description);
    add("file", entry.file);
    // Written as a bare number or null, not through add, which would quote it: componentFrom
    // accepts only null or an unsigned number here.
    line += ",\"report\":" + (onReport ? std::to_string(reportPosition) : std::string("null"));
    add("component_id", onReport ? entry.id : "");
    add("tab", onReport ? tabOf(entry) : "");
    return line + '}';
}

// The values are matched to Component's fields by position alone. Most are strings, so a field
// moved in the struct would still compile here and land in the wrong place. onReport gets a value
// in either case, so a list built this way is not taken for the older form.
Component componentOf(const Entry& entry, bool onReport) {
    return {kindName(entry.category),
            entry.package,
            entry.architecture,
            entry.source,
            entry.current,
            entry.prior,
            entry.priorDate,
            entry.family,
            entry.category == Category::Package ? stateOf(entry) : "",
            entry.since.empty() && !entry.prior.empty() ? entry.priorDate : entry.since,
            onReport};
}

// A text field of an object: its text, empty for null or when absent.
static bool textField(const nlohmann::json& object, const char* key, std::string& text,
                      std::string& error) {
    auto it = object.find(key);
    // The caller's text stays as it was for a missing or null key; componentFrom relies on this
    // for its family default.
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_string()) {
        error = std::string("\"") + key + "\" is not a text";
        return false;
    }
    text = it->get<std::string>();
    return true;
}

// Returns what is wrong with the object, or an empty text once component is filled. After an error
// component may be half filled, and readSnapshot drops it.
static std::string componentFrom(const nlohmann::json& object, Component& component) {
    if (!object.is_object())
        return "not a JSON object";
    auto schema = object.find("schema");
    // The lines changeLine writes have "change" but no "schema", so feeding a saved comparison
    // back in gets its own message.
    if (schema == object.end())
        return object.contains("change") ? "a list of changes, not a snapshot"
                                         : "no \"schema\": not a syslevel snapshot";
    // The type is tested first, so that 1.0 and "1" are refused although the first compares equal
    // to 1.
    if (!schema->is_number_integer() || *schema != kSnapshotSchema)
        return "schema " + schema->dump() + ", not " + std::to_string(kSnapshotSchema);
    std::string error;
    // The first pair is spelled out because the list's type is deduced from it; the braced ones
    // after it convert to that type.
    for (auto [key, text] : {std::pair{"kind", &component.kind},
                             {"package", &component.package},
                             {"architecture", &component.architecture},
                             {"source", &component.source},
                             {"version", &component.version},
                             {"prior", &component.prior},
                             {"prior_date", &component.priorDate},
                             {"state", &component.state},
                             {"date", &component.date}})
        if (!textField(object, key, *text, error))
            return error;
    if (component.kind != "release" && component.kind != "kernel" && component.kind != "package")
        return "kind \"" + messageText(component.kind) + "\" is none of release, kernel, package";
    // Catches a missing key, null and "" alike, since textField leaves the text empty for all
    // three.
    if (component.package.empty())
        return "no \"package\"";
    // Three outcomes: without the key onReport stays unset, which marks the older form; null gives
    // false; a block number gives true.
    if (auto report = object.find("report"); report != object.end()) {
        if (!report->is_null() && !report->is_number_unsigned())
            return "\"report\" is no block number";
        component.onReport = !report->is_null();
    }
    // A missing key means "deb", while a key that holds null replaces that default by an empty
    // text and so means no family.
    std::string family = object.contains("family") ? "" : "deb";
    if (!textField(object, "family", family, error))
        return error;
    component.family = familyNamed(family);
    if (!family.empty() && !component.family)
        return "family \"" + messageText(family) + "\" is none of deb, rpm, pacman";
    return {};
}

// How deep arrays and objects nest in a line, strings left out.
static std::size_t nesting(std::string_view line) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inString) {
            // The byte behind a backslash is skipped, so that an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// Stops at the first bad line. Components read before it remain in the result, so a set error has
// to be checked before they are used.
Snapshot readSnapshot(std::string_view text) {
    Snapshot snapshot;
    std::size_t number = 0;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        // The last line may lack its line end. npos + 1 would wrap to 0, and the loop would then
        // take the same line forever.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank lines count too, so the number in a message is the line's place in the text.
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string_view::npos)
            continue;
        auto where = "line " + std::to_string(number) + ": ";
        // Tested only when a further line with content turns up, so exactly kMaxSnapshotComponents
        // components followed by blank lines still pass.
        if (snapshot.components.size() == kMaxSnapshotComponents) {
            snapshot.error =
                where + "more than " + std::to_string(kMaxSnapshotComponents) + " components";
            return snapshot;
        }
        if (line.size() > kMaxSnapshotLine) {
            snapshot.error = where + "longer than " + std::to_string(kMaxSnapshotLine >> 20) +
                             " MiB: not a syslevel snapshot";
            return snapshot;
        }
        // A flat object has depth 1. So has a flat array, which passes here and is refused by
        // componentFrom as no object.
        if (nesting(line) > 1) {
            snapshot.error = where + "nested JSON: not a syslevel snapshot";
            return snapshot;
        }
        // No callback and no exceptions: a line that is not JSON comes back as a discarded value.
        auto object = nlohmann::json::parse(line, nullptr, false);
        if (object.is_discarded()) {
            snapshot.error = where + "not JSON: not a syslevel snapshot";
            return snapshot;
        }
        Component component;
        if (auto error = componentFrom(object, component); !error.empty()) {
            snapshot.error = where + error;
            return snapshot;
        }
        snapshot.components.push_back(std::move(component));
    }
    // An empty text is an error, since comparing with it would report each installed component as
    // new or removed.
    if (snapshot.components.empty() && snapshot.error.empty())
        snapshot.error = "no component: not a syslevel snapshot";
    return snapshot;
}

// Two levels by the rules of the family both components are of; nothing
// when they are of different families or a level is none of the family's.
static std::optional<int> compareLevels(const Component& before, const Component& after) {
    // One side without a family takes the other's rules: none against rpm is ordered as rpm. Only
    // two known families that differ give nothing.
    auto family = before.family ? before.family : after.family;
    if (after.family && after.family != family)
        return std::nullopt;
    return compareVersions(family.value_or(Family::Deb), before.version, after.version);
}

// Whether the package's files are on the system: in any state dpkg records
// but these two, where only its configuration files are left, or nothing.
static bool present(const Component& component) {
    return !component.state.ends_with("config-files") &&
           !component.state.ends_with("not-installed");
}

// How a component's level went from before to after; empty when it stayed.
static std::string changeOf(const Component& before, const Component& after) {
    // Presence comes before the version: a package reduced to its configuration files keeps its
    // version but counts as removed.
    if (present(before) != present(after))
        return present(after) ? "new" : "removed";
    if (!present(after))
        return {};
    // With equal versions a differing state counts only when both sides know theirs; an empty one
    // says nothing.
    if (before.version == after.version)
        return before.state == after.state || before.state.empty() || after.state.empty() ? ""
                                                                                          : "state";
    if (before.version.empty() || after.version.empty())
        return "changed";
    auto order = compareLevels(before, after);
    if (!order)
        return "changed";
    // Versions that differ as texts but rank equal count as no change.
    return *order < 0 ? "upgraded" : *order > 0 ? "downgraded" : "";
}

// True when no component has the key at all: !c.onReport asks whether the optional is unset, not
// whether it holds false. An empty list is excluded because all_of is true for it.
static bool olderForm(const std::vector<Component>& components) {
    return !components.empty() && std::all_of(components.begin(), components.end(),
                                              [](const Component& c) { return !c.onReport; });
}

// Of a snapshot compared with one of the older form, the report's components.
static std::vector<Component> reportOnly(const std::vector<Component>& components) {
    std::vector<Component> kept;
    for (auto& component : components)
        if (component.onReport.value_or(true))
            kept.push_back(component);
    return kept;
}

static std::vector<Change> changesOf(const std::vector<Component>& before,
                                     const std::vector<Component>& after);

// When just one side is of the older form, the other is cut to its report components. Otherwise
// each package that the older form left out would show as new or removed.
std::vector<Change> changesBetween(const std::vector<Component>& before,
                                   const std::vector<Component>& after) {
    if (olderForm(before) && !olderForm(after))
        return changesOf(before, reportOnly(after));
    if (olderForm(after) && !olderForm(before))
        return changesOf(reportOnly(before), after);
    return changesOf(before, after);
}

static std::vector<Change> changesOf(const std::vector<Component>& before,
                                     const std::vector<Component>& after) {
    // Matched by kind, package and architecture; what is left then by kind
    // and package alone where that pairs exactly one with one (a package
    // that became Architecture: all, a kernel whose machine is unknown).
    using Key = std::tuple<std::string, std::string, std::string>;
    // A multimap keeps components that repeat a key. Each match erases its entry, so a component
    // of before is paired once at most: two alike before and one after give one pair and one left
    // over.
    std::multimap<Key, std::size_t> byFullKey;
    for (std::size_t i = 0; i < before.size(); ++i)
        byFullKey.emplace(Key{before[i].kind, before[i].package, before[i].architecture}, i);
    // match[j] is the index in before that after[j] is paired with; used marks the same pairs from
    // the side of before. Both passes must set the two together, or a component would be reported
    // twice or not at all.
    std::vector<std::optional<std::size_t>> match(after.size());
    std::vector<bool> used(before.size());
    for (std::size_t j = 0; j < after.size(); ++j) {
        auto it = byFullKey.find(Key{after[j].kind, after[j].package, after[j].architecture});
        if (it == byFullKey.end())
            continue;
        match[j] = it->second;
        used[it->second] = true;
        byFullKey.erase(it);
    }
    // Only what the first pass left is counted. foo:amd64 against foo:all pairs; foo:amd64 and
    // foo:i386 against foo:all do not, and give one new and two removed.
    std::map<std::pair<std::string, std::string>, std::vector<std::size_t>> leftBefore, leftAfter;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!used[i])
            leftBefore[{before[i].kind, before[i].package}].push_back(i);
    for (std::size_t j = 0; j < after.size(); ++j)
        if (!match[j])
            leftAfter[{after[j].kind, after[j].package}].push_back(j);
    for (auto& [key, js] : leftAfter) {
        auto it = leftBefore.find(key);
        if (js.size() == 1 && it != leftBefore.end() && it->second.size() == 1) {
            match[js.front()] = it->second.front();
            used[it->second.front()] = true;
        }
    }

    std::vector<Change> changes;
    for (std::size_t j = 0; j < after.size(); ++j) {
        if (!match[j]) {
            // An unmatched component whose files are not there is no news on either side, so it is
            // passed over.
            if (present(after[j]))
                changes.push_back({"new", std::nullopt, after[j], {}});
            continue;
        }
        auto change = changeOf(before[*match[j]], after[j]);
        if (!change.empty())
            changes.push_back({change, before[*match[j]], after[j], {}});
    }
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!used[i] && present(before[i]))
            changes.push_back({"removed", before[i], std::nullopt, {}});
    return changes;
}

static std::set<std::string> familiesOf(const std::vector<Component>& components) {
    std::set<std::string> families;
    for (auto& component : components)
        if (component.family)
            families.insert(familyName(*component.family));
    return families;
}

// Speaks up only when each side has exactly one family and the two differ. Components without a
// family are not counted, and a side with none or several gives no note.
std::string familyMismatch(const std::vector<Component>& before,
                           const std::vector<Component>& after) {
    auto old = familiesOf(before), now = familiesOf(after);
    if (old.size() != 1 || now.size() != 1 || old == now)
        return {};
    return "the snapshots are of " + *old.begin() + " and " + *now.begin() +
           " systems, whose levels are not ordered alike: each that differs is \"changed\"";
}

// At least one side must be set, which changesOf sees to. The after side wins, so a paired
// component is shown with its newer architecture and source.
static const Component& either(const Change& change) {
    return change.after ? *change.after : *change.before;
}

// When the change came in, as the package system's log has it: the time
// the installed level came in (by an upgrade or an install).
static std::string dateOf(const Change& change) {
    if (!change.when.empty())
        return change.when;
    // A removed package can still have an after side, as when its configuration files remain. Its
    // date tells when the level came in, not when it went, so none is given.
    if (!change.after || change.change == "removed")
        return {};
    return change.after->date.empty() ? change.after->priorDate : change.after->date;
}

// A side that is missing gives null for its version and state, as does an empty text.
std::string changeLine(const Change& change) {
    const auto& component = either(change);
    std::string line = "{\"change\":" + jsonString(change.change);
    auto add = [&](const char* key, std::string_view text) {
        line += ",\"" + std::string(key) + "\":" + jsonOrNull(text);
    };
    add("package", component.package);
    add("from", change.before ? change.before->version : "");
    add("to", change.after ? change.after->version : "");
    add("from_state", change.before ? change.before->state : "");
    add("to_state", change.after ? change.after->state : "");
    add("kind", component.kind);
    add("architecture", component.architecture);
    add("source", component.source);
    add("date", dateOf(change));
    return line + '}';
}

// Characters of a UTF-8 text, each counted once.
static std::size_t characters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The text cut to width characters, its last one "…" when cut.
static std::string fitted(const std::string& text, std::size_t width) {
    if (characters(text) <= width)
        return text;
    std::size_t keep = 0, count = 0;
    // One place is kept for the mark: "abcdefg" at width 5 becomes "abcd…". Adding to count rather
    // than subtracting from width keeps width 0 from wrapping.
    while (keep < text.size() && count + 1 < width) {
        ++keep;
        // The remaining bytes of the character go with its first, so the cut does not split it.
        while (keep < text.size() && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80)
            ++keep;
        ++count;
    }
    return text.substr(0, keep) + "…";
}

// The place of the word in this list is the order of the groups in the table; an unknown word
// sorts behind them.
static int groupOf(const std::string& change) {
    int group = 0;
    for (auto name : {"upgraded", "downgraded", "new", "removed", "state", "changed"}) {
        if (change == name)
            return group;
        ++group;
    }
    return group;
}

std::string changeTable(const std::vector<Change>& changes, std::size_t width) {
    // Counts the rows of each package name, so that the architecture is added only where a name
    // stands in several rows.
    std::map<std::string, int> names;
    for (auto& change : changes)
        ++names[either(change).package];
    std::vector<std::vector<std::string>> rows{
        {"CHANGE", "PACKAGE", "FROM", "TO", "DATE", "SOURCE"}};
    for (auto& change : changes) {
        const auto& component = either(change);
        auto package = component.package;
        if (names[package] > 1 && !component.architecture.empty())
            package += ':' + component.architecture;
        auto level = [](const std::optional<Component>& side) {
            if (!side || side->version.empty())
                return std::string("-");
            auto state = std::string_view(side->state);
            // Keeps the last status word: "install ok unpacked" gives "unpacked". Without a blank,
            // npos + 1 is 0 and the whole state stays.
            state.remove_prefix(std::min(state.size(), state.rfind(' ') + 1));
            return state.empty() || state == "installed"
                       ? side->version
                       : side->version + " (" + std::string(state) + ")";
        };
        auto date = dateOf(change);
        rows.push_back({change.change, package, level(change.before), level(change.after),
                        date.empty() ? "-" : date,
                        component.source.empty() ? "-" : component.source});
    }
    // Grouped by change, each group in the order of the snapshot.
    std::stable_sort(rows.begin() + 1, rows.end(), [](const auto& a, const auto& b) {
        return groupOf(a.front()) < groupOf(b.front());
    });
    // Cleaned before the widths are measured, since the replacement can change a cell's length.
    // The sort above still needs the plain change words.
    for (auto& row : rows)
        for (auto& cell : row)
            cell = messageText(cell);

    std::vector<std::size_t> widths(rows.front().size());
    for (auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], characters(row[c]));
    // The width of the first columns with two blanks between neighbours; columns must be at least
    // 1.
    auto total = [&](std::size_t columns) {
        std::size_t sum = 2 * (columns - 1);
        for (std::size_t c = 0; c < columns; ++c)
            sum += widths[c];
        return sum;
    };
    // The source and then the date give way first, then the package name
    // is cut behind a mark, down to a few characters. Levels are never cut,
    // since a cut level can read as another one: a terminal narrower than
    // that wraps the lines instead.
    std::size_t columns = widths.size();
    // Columns go from the right and four remain at least: change, package and the two levels.
    // Width 0 means no limit.
    while (width > 0 && columns > 4 && total(columns) > width)
        --columns;
    constexpr std::size_t kShortestPackage = 12;
    if (width > 0 && total(columns) > width && widths[1] > kShortestPackage) {
        auto excess = total(columns) - width;
        // With a package column of 40, an excess of 10 leaves 30, and an excess of 30 stops at 12.
        // Comparing before subtracting keeps the unsigned width from wrapping.
        widths[1] = excess < widths[1] - kShortestPackage ? widths[1] - excess : kShortestPackage;
    }
    std::string table;
    for (auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < columns; ++c) {
            // Only the package column can be narrower than its cells; the other widths are those
            // of their longest cell, so fitted returns these whole.
            auto cell = fitted(row[c], widths[c]);
            line += cell;
            // Padding is counted in characters, since the cut mark is one character but several
            // bytes. The last column gets none, so no line ends in padding.
            if (c + 1 < columns)
                line += std::string(widths[c] - characters(cell) + 2, ' ');
        }
        table += line + '\n';
    }
    return table;
}

} // namespace syslevel
