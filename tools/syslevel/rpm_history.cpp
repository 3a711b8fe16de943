/*
 * Feeds PriorLevels with the package changes found in dnf's SQLite history, dnf's text log with
 * its rotations, and zypper's history. Line parsers split the text logs, and each reader pairs
 * what came in with what it replaced as its source allows: by transaction, by a later line, or by
 * remembering the last install. Changes go out through priors.take, and priors.endOfLog follows
 * the last change of a database or log file. A missing source shows only in the return value,
 * while other trouble is added to problems.
 */
#include "rpm_history.h"
#include "read_only_sqlite.h"
#include "rotations.h"
#include "text.h"

#include <ctime>
#include <map>
#include <set>
#include <tuple>

namespace syslevel {

namespace {

// Items of one name read at most from dnf's history.
constexpr std::size_t kMaxHistoryItems = 10000;

// A transaction's start, seconds since 1970, as "2024-01-30 10:00:00".
std::string utcTime(std::int64_t seconds) {
    std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    char text[32];
    // A start of zero or less gives an empty text, as does a time that cannot be converted.
    if (seconds <= 0 || !gmtime_r(&time, &parts) ||
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts) == 0)
        return {};
    return text;
}

// Texts of the history kept at most this long, so that rows that repeat a
// long value cost no memory to speak of.
constexpr std::size_t kMaxText = 512;

std::string_view bounded(std::string_view text) {
    return text.substr(0, kMaxText);
}

// An epoch of 0 is left out: 0, "2.38" and "16.fc39" give "2.38-16.fc39", an epoch of 1 gives
// "1:2.38-16.fc39". Version and release are cut separately, each to kMaxText.
std::string evrOf(std::int64_t epoch, std::string_view version, std::string_view release) {
    std::string evr = epoch > 0 ? std::to_string(epoch) + ":" : std::string();
    evr += bounded(version);
    if (!release.empty())
        evr += "-" + std::string(bounded(release));
    return evr;
}

// Reads one log's lines to take; false when it is missing.
template <typename Take>
bool readLog(const Root& root, const std::string& path, Problems& problems, Take take) {
    auto file = root.open(path);
    if (!file.isOpen()) {
        // A log that does not exist is no problem to report; one that exists but cannot be opened
        // is. Both return false.
        if (!file.missing)
            problems.push_back(path + ": " + file.error);
        return false;
    }
    LineReader reader(std::move(file));
    std::string_view line;
    while (reader.next(line))
        take(line);
    // Lines already handed to take stay in effect when reading breaks off, so the result is still
    // true.
    if (!reader.error.empty())
        problems.push_back(path + ": " + reader.error);
    return true;
}

} // namespace

// Splits from the right, because a name may itself hold dashes and dots. In
// "python3-libs-3.12.1-2.fc39.x86_64" the last dot sets off x86_64, the last two dashes set off
// 3.12.1-2.fc39, and python3-libs remains. name and arch are views into text, which must outlive
// the result; evr is a copy.
std::optional<Nevra> parseNevra(std::string_view text) {
    auto dot = text.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    auto nevr = text.substr(0, dot);
    auto releaseDash = nevr.rfind('-');
    if (releaseDash == std::string_view::npos || releaseDash == 0)
        return std::nullopt;
    // releaseDash is at least 1 here, so the subtraction cannot wrap; starting before it skips the
    // dash already found.
    auto versionDash = nevr.rfind('-', releaseDash - 1);
    if (versionDash == std::string_view::npos || versionDash == 0)
        return std::nullopt;
    Nevra nevra;
    nevra.name = nevr.substr(0, versionDash);
    nevra.evr = std::string(nevr.substr(versionDash + 1));
    nevra.arch = text.substr(dot + 1);
    // Three characters are the least that a version, a dash and a release need, as in "1-2".
    if (nevra.arch.empty() || nevra.evr.size() < 3)
        return std::nullopt;
    return nevra;
}

std::optional<DnfRpmLogLine> parseDnfRpmLogLine(std::string_view line) {
    DnfRpmLogLine parsed;
    parsed.date = nextWord(line);
    nextWord(line); // the level: SUBDEBUG, INFO
    auto action = nextWord(line);
    // The colon is what marks the word as an action: "Upgrade:" becomes "Upgrade", and a colon
    // alone is refused.
    if (!action.ends_with(':') || action.size() < 2)
        return std::nullopt;
    parsed.action = action.substr(0, action.size() - 1);
    auto package = nextWord(line);
    // More text behind the package means some other kind of message, so the line is dropped.
    if (!trim(line).empty())
        return std::nullopt;
    auto nevra = parseNevra(package);
    if (!nevra)
        return std::nullopt;
    parsed.package = std::move(*nevra);
    return parsed;
}

std::optional<ZyppHistoryLine> parseZyppHistoryLine(std::string_view line) {
    if (line.starts_with('#'))
        return std::nullopt;
    // Each of the five fields must be closed by a bar, so a line that breaks off earlier is
    // refused. What follows the fifth bar is not looked at. The fields are views, so the result
    // must not outlive the line.
    std::string_view fields[5];
    for (auto& field : fields) {
        auto bar = line.find('|');
        if (bar == std::string_view::npos)
            return std::nullopt;
        field = trim(line.substr(0, bar));
        line.remove_prefix(bar + 1);
    }
    ZyppHistoryLine parsed{fields[0], fields[1], fields[2], fields[3], fields[4]};
    if (parsed.action != "install" && parsed.action != "remove")
        return std::nullopt;
    if (parsed.name.empty() || parsed.evr.empty())
        return std::nullopt;
    return parsed;
}

bool readDnfHistory(const Root& root, PriorLevels& priors, Problems& problems) {
    auto file = root.open(kDnfHistory);
    if (!file.isOpen() && file.missing)
        return false;
    std::string error;
    auto history = ReadOnlySqlite::open(std::move(file), error);
    // history is tested first so that a failed open is not dereferenced; from here on an empty
    // error means that the database is open and has both tables.
    if (history && (!history->hasTable("trans_item") || !history->hasTable("rpm")))
        error = history->error.empty() ? "no trans_item or rpm table" : history->error;
    if (!error.empty()) {
        problems.push_back(std::string(kDnfHistory) + ": " + error);
        return false;
    }
    // Each transaction's items of one name, in order: what came in (an
    // install, upgrade, downgrade or reinstall) and what it replaced. Texts
    // are cut in the statement already, so that sorting rows that repeat
    // a long one costs SQLite no memory to speak of.
    static constexpr const char* kItems =
        "SELECT ti.trans_id, ti.action, r.epoch, substr(r.version, 1, 512), "
        "substr(r.release, 1, 512), substr(r.arch, 1, 512), t.dt_begin "
        "FROM trans_item ti JOIN rpm r ON r.item_id = ti.item_id "
        "LEFT JOIN trans t ON t.id = ti.trans_id "
        "WHERE r.name = ? AND ti.state = 1 " // carried out
        "ORDER BY ti.trans_id, ti.id";
    for (auto& name : priors.openPackages()) {
        struct Item {
            std::int64_t trans;
            int action;
            std::string evr, arch, date;
        };
        std::vector<Item> items;
        bool done = history->query(kItems, {name}, [&](const SqliteRow& row) {
            items.push_back({row.integer(0), static_cast<int>(row.integer(1)),
                             evrOf(row.integer(2), row.text(3), row.text(4)),
                             std::string(bounded(row.text(5))), utcTime(row.integer(6))});
            return items.size() < kMaxHistoryItems;
        });
        // The items read before a failure are still paired and passed on below.
        if (!done)
            problems.push_back(std::string(kDnfHistory) + ": " + history->error);
        // What each transaction replaced, by architecture and action.
        std::map<std::tuple<std::int64_t, std::string, int>, std::string> replacedBy;
        // A pass of its own, as the replaced item may stand behind the one that came in. If
        // transaction 5 upgrades glibc from 2.38-11 to 2.38-16 on x86_64, this stores 2.38-11
        // under {5, x86_64, kUpgraded}, where the second pass looks it up for the kUpgrade item.
        for (auto& out : items)
            if (out.action == kUpgraded || out.action == kDowngraded)
                replacedBy[{out.trans, out.arch, out.action}] = out.evr;
        for (auto& in : items) {
            bool comesIn = in.action == kInstall || in.action == kUpgrade ||
                           in.action == kDowngrade || in.action == kReinstall;
            if (!comesIn)
                continue;
            // No entry of replacedBy has the action 0, so an install or a reinstall finds nothing
            // and goes out with an empty earlier version.
            int replaced = in.action == kUpgrade     ? kUpgraded
                           : in.action == kDowngrade ? kDowngraded
                                                     : 0;
            auto out = replacedBy.find({in.trans, in.arch, replaced});
            std::string from = out == replacedBy.end() ? std::string() : out->second;
            priors.take({name, in.arch, from, in.evr, in.date, in.action == kReinstall});
        }
    }
    priors.endOfLog();
    return true;
}

bool readDnfRpmLogs(const Root& root, PriorLevels& priors, Problems& problems) {
    bool any = false;
    for (auto& path : logAndRotations(root, "/var/log", "dnf.rpm.log")) {
        // Tested before each file, so older rotations are not opened once nothing more is wanted
        // from them.
        if (priors.allSettled())
            break;
        // What came in, by name and architecture, until the line that says
        // what it replaced.
        std::map<std::pair<std::string, std::string>, std::string> incoming;
        // The |= runs the call for each file even when any is already true, which a
        // short-circuiting || would not.
        any |= readLog(root, path, problems, [&](std::string_view line) {
            auto parsed = parseDnfRpmLogLine(line);
            if (!parsed || !priors.isWanted(parsed->package.name))
                return;
            auto& p = parsed->package;
            auto key = std::make_pair(std::string(p.name), std::string(p.arch));
            auto action = parsed->action;
            if (action == "Upgrade" || action == "Downgrade") {
                incoming[key] = p.evr;
            } else if (action == "Upgraded" || action == "Downgraded") {
                // After "Upgrade: glibc-2.38-16.fc39.x86_64", the line "Upgraded:
                // glibc-2.38-11.fc39.x86_64" finds 2.38-16.fc39 here and yields the change from
                // 2.38-11.fc39 to it. Without an earlier line in the same file the new version is
                // unknown and nothing is passed on.
                auto it = incoming.find(key);
                if (it == incoming.end())
                    return;
                priors.take({p.name, p.arch, p.evr, it->second, parsed->date});
                // Each incoming version is used for one pair only.
                incoming.erase(it);
            } else if (action == "Install" || action == "Installed") {
                priors.take({p.name, p.arch, {}, p.evr, parsed->date});
            }
        });
        priors.endOfLog();
    }
    return any;
}

bool readZyppHistory(const Root& root, PriorLevels& priors, Problems& problems) {
    // The version each name and architecture had before the line read.
    std::map<std::pair<std::string, std::string>, std::string> had;
    bool found = readLog(root, kZyppHistory, problems, [&](std::string_view line) {
        auto parsed = parseZyppHistoryLine(line);
        if (!parsed || !priors.isWanted(parsed->name))
            return;
        auto key = std::make_pair(std::string(parsed->name), std::string(parsed->arch));
        if (parsed->action == "remove") {
            // The next install of this package then has no version before it and counts as a fresh
            // one.
            had.erase(key);
            return;
        }
        auto before = had.find(key);
        std::string from = before == had.end() ? std::string() : before->second;
        // The last value marks the same version installed again. A first install is not marked,
        // because from is empty then and parseZyppHistoryLine refuses an empty evr.
        priors.take(
            {parsed->name, parsed->arch, from, parsed->evr, parsed->date, from == parsed->evr});
        // Updated only after the change is passed on: installs of 2.38-16.1 and then 2.38-17.1
        // make the second one a change from 2.38-16.1 to 2.38-17.1.
        had[key] = std::string(parsed->evr.substr(0, 512));
    });
    priors.endOfLog();
    return found;
}

} // namespace syslevel
