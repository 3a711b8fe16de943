/*
 * Brings the user's --since text and the times in package logs into one form, "YYYY-MM-DD
 * HH:MM:SS", and reduces the events of a period to one net change per package. loggedChanges gives
 * the package system's log reader a ChangeFolder to fill through take, and only then asks it for
 * changes(). The shared time form lets take compare times as plain strings, and the folding
 * depends on events arriving oldest first.
 */
#include "logged_changes.h"
#include "package_system.h"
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

} // namespace

std::optional<std::string> sinceTime(std::string_view text, std::time_t now) {
    if (isDate(text)) {
        if (text.size() == 10)
            return std::string(text) + " 00:00:00";
        // The text has more than 10 characters here, so substr(11) cannot throw; a bare trailing
        // separator leaves an empty time, which fits neither form.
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
    // from_chars accepts a minus sign, hence the test for negatives; comparing end rejects stray
    // characters, as in "7xd". The cap bounds the product below: 100,000 weeks are 60,480,000,000
    // seconds.
    if (error != std::errc() || end != digits.data() + digits.size() || count < 0 ||
        count > 100'000)
        return std::nullopt;
    long unit = text.back() == 'h'   ? 3600
                : text.back() == 'd' ? 86400
                : text.back() == 'w' ? 7 * 86400
                                     : 0;
    if (unit == 0)
        return std::nullopt;
    // Days are fixed lengths: "7d" goes back 604800 seconds, so across a clock change the local
    // time of day shifts.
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
    // Seconds are taken only where the log has them, else ":00" is added. A zone offset is cut
    // off, not converted: "2024-02-01T10:00:00+0000" gives "2024-02-01 10:00:00".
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
        // At the cap new packages are dropped, but those already held still take later events.
        if (m_net.size() >= kMaxSnapshotComponents)
            return;
        it = m_net.emplace(key, Net{event.from, event.to, event.time, !event.from.empty()}).first;
        m_order.push_back(key);
        return;
    }
    // The first event's from stays: 1.0 to 1.1, then 1.1 to 1.2, becomes 1.0 to 1.2 at the later
    // time.
    it->second.to = event.to;
    it->second.time = event.time;
}

std::vector<Change> ChangeFolder::changes() const {
    std::vector<Change> changes;
    for (auto& key : m_order) {
        const auto& net = m_net.at(key);
        // A package installed and removed again within the period has both sides empty, so it
        // counts as unchanged, like one that returned to its old version.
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
            // Without an order the versions merely differ; versions that compare equal though
            // spelled differently get an empty word and are left out below.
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
