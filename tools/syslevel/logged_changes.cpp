#include "logged_changes.h"
#include "package_system.h"
#include "pacman.h"
#include "read_only_sqlite.h"
#include "rotations.h"
#include "rpm_history.h"
#include "text.h"

#include <algorithm>
#include <charconv>

namespace syslevel {
namespace {

bool digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    if (text.size() < at + count)
        return false;
    for (std::size_t i = at; i < at + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// "YYYY-MM-DD" at the front of text.
bool isDate(std::string_view text) {
    return digitsAt(text, 0, 4) && text[4] == '-' && digitsAt(text, 5, 2) && text[7] == '-' &&
           digitsAt(text, 8, 2);
}

// Of all logs of one package system together, at most this much is read.
constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 30;

// Each line of a log and its rotations, oldest log first, within a budget.
template <typename Take>
void readOldestFirst(const Root& root, std::vector<std::string> files, LoggedChanges& result,
                     Take take) {
    std::reverse(files.begin(), files.end());
    std::size_t budget = kMaxRecordBytes;
    for (auto& path : files) {
        auto file = root.open(path);
        if (!file.isOpen()) {
            if (!file.missing)
                result.messages.push_back(path + ": " + file.error);
            continue;
        }
        result.anyLog = true;
        if (budget == 0) {
            result.messages.push_back(path + ": not read, 1 GiB of records read before it");
            continue;
        }
        LineReader reader(std::move(file), std::min(budget, LineReader::kMaxBytes));
        std::string_view line;
        while (reader.next(line))
            take(line);
        budget -= reader.bytesRead();
        if (!reader.error.empty())
            result.messages.push_back(path + ": " + reader.error);
    }
}

std::string noneAsEmpty(std::string_view version) {
    return version == "<none>" ? std::string() : std::string(version.substr(0, kMaxFieldValue));
}

// "2024-01-01 10:00:00 upgrade|install|remove|purge pkg:arch old new".
void readDpkgLogs(const Root& root, ChangeFolder& folder, LoggedChanges& result) {
    readOldestFirst(root, logAndRotations(root, "/var/log", "dpkg.log"), result,
                    [&](std::string_view line) {
                        auto date = nextWord(line), time = nextWord(line);
                        auto action = nextWord(line);
                        if (action != "upgrade" && action != "install" && action != "remove" &&
                            action != "purge")
                            return;
                        auto package = nextWord(line);
                        auto from = nextWord(line), to = trim(nextWord(line));
                        if (to.empty() || !trim(line).empty())
                            return;
                        auto colon = package.find(':');
                        LoggedEvent event{std::string(package.substr(0, colon)),
                                          colon == std::string_view::npos
                                              ? std::string()
                                              : std::string(package.substr(colon + 1)),
                                          noneAsEmpty(from), noneAsEmpty(to),
                                          logTime(std::string(date) + ' ' + std::string(time))};
                        folder.take(event);
                    });
}

void readPacmanLogFile(const Root& root, ChangeFolder& folder, LoggedChanges& result) {
    readOldestFirst(root, {kPacmanLog}, result, [&](std::string_view line) {
        auto event = parsePacmanLogLine(line);
        if (!event || event->action == "reinstalled")
            return;
        bool removed = event->action == "removed";
        folder.take({std::string(event->package),
                     {},
                     removed ? std::string(event->to) : std::string(event->from),
                     removed ? std::string() : std::string(event->to),
                     logTime(event->date)});
    });
}

// "Upgrade:" names what came in, the "Upgraded:" behind it what it replaced.
void readDnfLogs(const Root& root, ChangeFolder& folder, LoggedChanges& result) {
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
                            if (incoming.size() < kMaxSnapshotComponents)
                                incoming[key] = p.evr;
                        } else if (action == "Upgraded" || action == "Downgraded") {
                            if (auto it = incoming.find(key); it != incoming.end()) {
                                folder.take({key.first, key.second, p.evr, it->second, time});
                                incoming.erase(it);
                            }
                        } else if (action == "Install" || action == "Installed") {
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
    auto file = root.open(kDnfHistory);
    if (!file.isOpen() && file.missing)
        return false;
    std::string error;
    auto history = ReadOnlySqlite::open(std::move(file), error);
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
    parts.tm_isdst = -1;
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
    std::int64_t transaction = -1;
    std::string when;
    // What the transaction being read brought in and took out, by name and architecture.
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> moved;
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
        auto& levels = moved[key];
        if (action == kInstall || action == kUpgrade || action == kDowngrade)
            levels.second = evr;
        else if (action == kUpgraded || action == kDowngraded || action == kRemove)
            levels.first = evr;
        if (action == kInstall || action == kRemove)
            (action == kInstall ? levels.first : levels.second).clear();
        return moved.size() < kMaxSnapshotComponents;
    });
    endTransaction();
    if (!done)
        result.messages.push_back(std::string(kDnfHistory) + ": " + history->error);
    result.anyLog = true;
    return true;
}

// zypper logs each install with its version alone: the one before is the
// previous install of the same name and architecture.
void readZyppLog(const Root& root, ChangeFolder& folder, LoggedChanges& result) {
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
            folder.take({key.first, key.second, evr, {}, logTime(parsed->date)});
            had.erase(key);
            return;
        }
        folder.take({key.first, key.second, from, evr, logTime(parsed->date)});
        if (had.size() < kMaxSnapshotComponents || before != had.end())
            had[key] = evr;
    });
}

} // namespace

std::optional<std::string> sinceTime(std::string_view text, std::time_t now) {
    if (isDate(text)) {
        if (text.size() == 10)
            return std::string(text) + " 00:00:00";
        auto time = text.substr(11);
        bool minutes =
            time.size() == 5 && digitsAt(time, 0, 2) && time[2] == ':' && digitsAt(time, 3, 2);
        bool seconds = time.size() == 8 && digitsAt(time, 0, 2) && time[2] == ':' &&
                       digitsAt(time, 3, 2) && time[5] == ':' && digitsAt(time, 6, 2);
        if ((text[10] == ' ' || text[10] == 'T') && (minutes || seconds))
            return std::string(text.substr(0, 10)) + ' ' + std::string(time) +
                   (minutes ? ":00" : "");
        return std::nullopt;
    }
    if (text.size() < 2)
        return std::nullopt;
    long count = 0;
    auto digits = text.substr(0, text.size() - 1);
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (error != std::errc() || end != digits.data() + digits.size() || count < 0 ||
        count > 100'000)
        return std::nullopt;
    long unit = text.back() == 'h'   ? 3600
                : text.back() == 'd' ? 86400
                : text.back() == 'w' ? 7 * 86400
                                     : 0;
    if (unit == 0)
        return std::nullopt;
    std::time_t then = now - static_cast<std::time_t>(count * unit);
    std::tm parts{};
    char out[32];
    if (!localtime_r(&then, &parts) ||
        std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &parts) == 0)
        return std::nullopt;
    return std::string(out);
}

std::string logTime(std::string_view text) {
    if (text.starts_with('['))
        text.remove_prefix(1);
    if (!isDate(text) || text.size() < 16 || (text[10] != ' ' && text[10] != 'T'))
        return {};
    std::string time(text.substr(0, 10));
    time += ' ';
    time += text.substr(11, 5);
    time += text.size() >= 19 && text[16] == ':' && digitsAt(text, 17, 2)
                ? std::string(text.substr(16, 3))
                : std::string(":00");
    return time;
}

void ChangeFolder::take(const LoggedEvent& event) {
    if (event.time.empty() || event.time < m_since || event.package.empty())
        return;
    auto key = std::make_pair(event.package.substr(0, kMaxFieldValue),
                              event.architecture.substr(0, kMaxFieldValue));
    auto it = m_net.find(key);
    if (it == m_net.end()) {
        if (m_net.size() >= kMaxSnapshotComponents)
            return;
        it = m_net.emplace(key, Net{event.from, event.to, event.time, !event.from.empty()}).first;
        m_order.push_back(key);
        return;
    }
    it->second.to = event.to;
    it->second.time = event.time;
}

std::vector<Change> ChangeFolder::changes() const {
    std::vector<Change> changes;
    for (auto& key : m_order) {
        const auto& net = m_net.at(key);
        if (net.from == net.to)
            continue;
        auto side = [&](const std::string& version) {
            Component component;
            component.kind = "package";
            component.package = key.first;
            component.architecture = key.second;
            component.version = version;
            component.family = m_family;
            return component;
        };
        Change change;
        change.when = net.time;
        if (!net.from.empty())
            change.before = side(net.from);
        if (!net.to.empty())
            change.after = side(net.to);
        if (net.from.empty()) {
            change.change = "new";
        } else if (net.to.empty()) {
            change.change = "removed";
        } else {
            auto order = compareVersions(m_family, net.from, net.to);
            change.change = !order       ? "changed"
                            : *order < 0 ? "upgraded"
                            : *order > 0 ? "downgraded"
                                         : "";
        }
        if (!change.change.empty())
            changes.push_back(std::move(change));
    }
    return changes;
}

void dpkgLoggedChanges(const Root& root, const std::string&, ChangeFolder& folder,
                       LoggedChanges& result) {
    readDpkgLogs(root, folder, result);
}

void rpmLoggedChanges(const Root& root, const std::string& since, ChangeFolder& folder,
                      LoggedChanges& result) {
    if (readDnfHistoryChanges(root, since, folder, result))
        return;
    readDnfLogs(root, folder, result);
    if (!result.anyLog)
        readZyppLog(root, folder, result);
}

void pacmanLoggedChanges(const Root& root, const std::string&, ChangeFolder& folder,
                         LoggedChanges& result) {
    readPacmanLogFile(root, folder, result);
}

LoggedChanges loggedChanges(const Root& root, const std::string& since) {
    LoggedChanges result;
    const auto& system = packageSystemOf(heldPackageSystem(root));
    result.family = system.family;
    ChangeFolder folder(result.family, since);
    system.logged(root, since, folder, result);
    result.changes = folder.changes();
    return result;
}

} // namespace syslevel
