// What the package managers' own records hold since a time, for a machine
// where no snapshot was saved: dpkg.log and its rotations, pacman.log,
// dnf's history database (else dnf.rpm.log and its rotations), zypper's
// history. Each package's changes
// over the period become one: its level before the first of them, after
// the last, and when the last was.
#pragma once

#include "root.h"
#include "snapshot.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace syslevel {

// "2026-12-25" (that day's start), "2026-12-25 10:00[:00]", or an age
// before now: "7d", "12h", "2w". Local time "YYYY-MM-DD HH:MM:SS", as the
// logs write it; nothing for any other text.
std::optional<std::string> sinceTime(std::string_view text, std::time_t now);

// One change a log records: from an empty level (an install) or to one (a
// removal), at a time in the log's own form.
struct LoggedEvent {
    std::string package, architecture, from, to, time;
};

// Folds events, oldest first, into the net change of each package.
class ChangeFolder {
  public:
    ChangeFolder(Family family, std::string since) : m_family(family), m_since(std::move(since)) {}
    // An event at time (reduced to "YYYY-MM-DD HH:MM:SS" by the caller).
    void take(const LoggedEvent& event);
    std::vector<Change> changes() const;

  private:
    struct Net {
        std::string from, to, time;
        bool wasThere = false;
    };
    Family m_family;
    std::string m_since;
    std::vector<std::pair<std::string, std::string>> m_order; // package, architecture
    std::map<std::pair<std::string, std::string>, Net> m_net;
};

// "[2024-02-01T10:00:00+0000]", "2024-02-01 10:00:00", "[2019-01-01 10:00]"
// as "2024-02-01 10:00:00"; empty for a time in no such form.
std::string logTime(std::string_view text);

struct LoggedChanges {
    std::vector<Change> changes;
    std::vector<std::string> messages;
    bool anyLog = false; // whether any record could be read
    Family family = Family::Deb;
};
// Of all logs of one package system together, at most this much is read.
inline constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 30;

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

// Of the package system below root (package_system.h).
LoggedChanges loggedChanges(const Root& root, const std::string& since);

// Each backend's reader of its logs: dpkg.log and its rotations; dnf's
// history database, else dnf.rpm.log and its rotations, else zypper's
// history; pacman.log.
void dpkgLoggedChanges(const Root& root, const std::string& since, ChangeFolder& folder,
                       LoggedChanges& result);
void rpmLoggedChanges(const Root& root, const std::string& since, ChangeFolder& folder,
                      LoggedChanges& result);
void pacmanLoggedChanges(const Root& root, const std::string& since, ChangeFolder& folder,
                         LoggedChanges& result);

} // namespace syslevel
