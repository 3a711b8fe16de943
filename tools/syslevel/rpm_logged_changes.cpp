// The rpm backend's changes since a time: dnf's history database, else
// dnf.rpm.log and its rotations, else zypper's history.
#include "logged_changes.h"
#include "package_system.h"
#include "read_only_sqlite.h"
#include "rotations.h"
#include "rpm_history.h"

#include <ctime>
#include <map>

namespace syslevel {
namespace {

// "Upgrade:" names what came in, the "Upgraded:" behind it what it replaced.
void readDnfLogs(const Root& root, ChangeFolder& folder, LoggedChanges& result) {
    // One map serves all the files, so an "Upgrade:" line that ends one rotation can still be
    // paired with the "Upgraded:" line that opens the next. This relies on the lines arriving in
    // order of time.
    std::map<std::pair<std::string, std::string>, std::string> incoming;
    readOldestFirst(root, logAndRotations(root, "/var/log", "dnf.rpm.log"), result,
                    [&](std::string_view line) {
                        auto parsed = parseDnfRpmLogLine(line);
                        if (!parsed)
                            return;
                        auto& p = parsed->package;
                        std::pair<std::string, std::string> key{p.name, p.arch};
                        auto action = parsed->action;
                        auto time = logTime(parsed->date);
                        if (action == "Upgrade" || action == "Downgrade") {
                            // Lines without a partner would otherwise pile up; at the cap a
                            // further incoming version is not stored.
                            if (incoming.size() < kMaxSnapshotComponents)
                                incoming[key] = p.evr;
                        } else if (action == "Upgraded" || action == "Downgraded") {
                            if (auto it = incoming.find(key); it != incoming.end()) {
                                // p is the replaced package here, so its evr is the earlier
                                // version and the stored one the later.
                                folder.take({key.first, key.second, p.evr, it->second, time});
                                incoming.erase(it);
                            }
                        } else if (action == "Install" || action == "Installed") {
                            // An empty earlier version stands for a package that was not there
                            // before, and an empty later one, as for Erase below, for one that is
                            // gone.
                            folder.take({key.first, key.second, {}, p.evr, time});
                        } else if (action == "Erase" || action == "Erased") {
                            folder.take({key.first, key.second, p.evr, {}, time});
                        }
                    });
}

// dnf's history: each transaction begun since then, its items in order,
// what came in beside what it replaced. The transaction's start is UTC
// seconds; the events get it in local time, as the other logs have it.
bool readDnfHistoryChanges(const Root& root, const std::string& since, ChangeFolder& folder,
                           LoggedChanges& result) {
    // False sends rpmLoggedChanges on to the text logs. It is returned when the database is
    // missing, cannot be used, or since cannot be parsed, in each case before any change has
    // reached the folder.
    auto file = root.open(kDnfHistory);
    if (!file.isOpen() && file.missing)
        return false;
    std::string error;
    auto history = ReadOnlySqlite::open(std::move(file), error);
    // trans is required here, unlike in readDnfHistory, because the statement selects by its start
    // time.
    if (history && (!history->hasTable("trans_item") || !history->hasTable("rpm") ||
                    !history->hasTable("trans")))
        error = history->error.empty() ? "no trans, trans_item or rpm table" : history->error;
    if (!error.empty()) {
        result.messages.push_back(std::string(kDnfHistory) + ": " + error);
        return false;
    }
    std::tm parts{};
    if (!strptime(since.c_str(), "%Y-%m-%d %H:%M:%S", &parts))
        return false;
    // since is local time, and -1 lets mktime work out whether daylight saving applies. The 0 left
    // by the initializer would mean standard time and could put a summer date an hour off.
    parts.tm_isdst = -1;
    // Bound as text, which is why the statement casts it back to an integer before comparing.
    auto start = std::to_string(static_cast<long long>(std::mktime(&parts)));
    static constexpr const char* kItems =
        "SELECT ti.trans_id, ti.action, r.name, r.epoch, substr(r.version, 1, 512), "
        "substr(r.release, 1, 512), substr(r.arch, 1, 512), t.dt_begin "
        "FROM trans_item ti JOIN rpm r ON r.item_id = ti.item_id JOIN trans t ON t.id = "
        "ti.trans_id "
        "WHERE t.dt_begin >= CAST(? AS INTEGER) AND ti.state = 1 ORDER BY ti.trans_id, ti.id";
    struct Item {
        int action;
        std::string evr;
    };
    // Matches no transaction yet, so a first row with any other id sets the time below; the
    // endTransaction call before that finds moved empty and passes nothing on.
    std::int64_t transaction = -1;
    std::string when;
    // What the transaction being read brought in and took out, by name and architecture.
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> moved;
    // Hands on one change per name and architecture, with the time in when. It has to run before
    // when is set for the next transaction, or the changes would carry the wrong time.
    auto endTransaction = [&] {
        for (auto& [key, levels] : moved)
            folder.take({key.first, key.second, levels.first, levels.second, when});
        moved.clear();
    };
    bool done = history->query(kItems, {start}, [&](const SqliteRow& row) {
        if (row.integer(0) != transaction) {
            endTransaction();
            transaction = row.integer(0);
            std::time_t begun = static_cast<std::time_t>(row.integer(7));
            std::tm local{};
            char text[32];
            when = localtime_r(&begun, &local) &&
                           std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) > 0
                       ? text
                       : "";
        }
        auto action = static_cast<int>(row.integer(1));
        std::string evr = row.integer(3) > 0 ? std::to_string(row.integer(3)) + ":" : "";
        evr += std::string(row.text(4)) + "-" + std::string(row.text(5));
        auto key =
            std::make_pair(std::string(row.text(2).substr(0, 512)), std::string(row.text(6)));
        // Both sides of a change meet in one entry, in whichever order the rows come: an Upgrade
        // row with 2.38-16 fills second, an Upgraded row with 2.38-11 fills first, and together
        // they go out as one change from 2.38-11 to 2.38-16.
        auto& levels = moved[key];
        if (action == kInstall || action == kUpgrade || action == kDowngrade)
            levels.second = evr;
        else if (action == kUpgraded || action == kDowngraded || action == kRemove)
            levels.first = evr;
        // An install has nothing before it and a removal nothing after it, so the other side is
        // emptied even if an earlier row of the same transaction filled it.
        if (action == kInstall || action == kRemove)
            (action == kInstall ? levels.first : levels.second).clear();
        // The cap counts the packages of one transaction, as moved is emptied between
        // transactions.
        return moved.size() < kMaxSnapshotComponents;
    });
    // The last transaction has no row behind it to close it. This also passes on what was gathered
    // before a query that broke off.
    endTransaction();
    if (!done)
        result.messages.push_back(std::string(kDnfHistory) + ": " + history->error);
    result.anyLog = true;
    return true;
}

// zypper logs each install with its version alone: the one before is the
// previous install of the same name and architecture.
void readZyppLog(const Root& root, ChangeFolder& folder, LoggedChanges& result) {
    // The version last installed, by name and architecture. It is built up from the start of the
    // log, so an install finds its predecessor only if the older lines were read first.
    std::map<std::pair<std::string, std::string>, std::string> had;
    readOldestFirst(root, {kZyppHistory}, result, [&](std::string_view line) {
        auto parsed = parseZyppHistoryLine(line);
        if (!parsed)
            return;
        std::pair<std::string, std::string> key{std::string(parsed->name),
                                                std::string(parsed->arch)};
        auto before = had.find(key);
        std::string from = before == had.end() ? std::string() : before->second;
        auto evr = std::string(parsed->evr.substr(0, kMaxFieldValue));
        if (parsed->action == "remove") {
            // The earlier version is taken from the remove line itself, not from had, so a removal
            // is complete even when its install was never seen.
            folder.take({key.first, key.second, evr, {}, logTime(parsed->date)});
            had.erase(key);
            return;
        }
        folder.take({key.first, key.second, from, evr, logTime(parsed->date)});
        // At the cap no new package is remembered, but a known one is still updated, so that its
        // next change does not start from an outdated version.
        if (had.size() < kMaxSnapshotComponents || before != had.end())
            had[key] = evr;
    });
}

} // namespace

void rpmLoggedChanges(const Root& root, const std::string& since, ChangeFolder& folder,
                      LoggedChanges& result) {
    // The sources are not merged, as the same change may stand in more than one of them and would
    // be passed on twice.
    if (readDnfHistoryChanges(root, since, folder, result))
        return;
    readDnfLogs(root, folder, result);
    // anyLog must be false on entry for zypper's history to be reached; it is read only if the dnf
    // logs leave it so.
    if (!result.anyLog)
        readZyppLog(root, folder, result);
}

} // namespace syslevel
