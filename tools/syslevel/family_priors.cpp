/*
 * Matches logged version changes to the installed versions asked about, to find what each
 * replaced. Packages are registered with want(), then take() gets the changes of a log and
 * endOfLog() closes it. Items keep their index in m_items, while m_byName loses those that are
 * settled, so later logs no longer reach them.
 */
#include "family_priors.h"
#include "syslevel.h"

#include <algorithm>

namespace syslevel {

std::string withoutZeroEpoch(std::string_view evr) {
    if (evr.starts_with("0:"))
        evr.remove_prefix(2);
    return std::string(evr);
}

std::string PriorLevels::level(std::string_view evr) const {
    return m_zeroEpochIsNone ? withoutZeroEpoch(evr) : std::string(evr);
}

std::size_t PriorLevels::want(std::string package, std::string arch, std::string installed) {
    m_byName.emplace(package, m_items.size());
    m_items.push_back({std::move(package), std::move(arch), level(installed), {}, {}});
    return m_items.size() - 1;
}

void PriorLevels::take(const VersionChange& change) {
    if (change.reinstall)
        return;
    auto [first, last] = m_byName.equal_range(change.package);
    for (auto it = first; it != last; ++it) {
        auto& item = m_items[it->second];
        if (item.settled)
            continue;
        // An i386 change is passed over for an amd64 item, but counts when either side is "all" or
        // names no architecture.
        bool otherArch = !change.arch.empty() && !item.arch.empty() && change.arch != item.arch;
        if (otherArch && change.arch != "all" && item.arch != "all")
            continue;
        if (level(change.to) != item.installed)
            continue;
        auto from = level(change.from);
        if (from == item.installed)
            continue;
        // A later match in the same log overwrites: with 1.1 installed, 1.0 to 1.1 gives 1.0, then
        // 1.2 to 1.1 gives 1.2.
        item.prior = from.substr(0, kMaxFieldValue);
        item.date = std::string(change.date.substr(0, 64));
        // Set for an install too, whose from is empty, so older logs cannot supply a version from
        // before a removal.
        item.explained = true;
    }
}

void PriorLevels::endOfLog() {
    for (auto it = m_byName.begin(); it != m_byName.end();) {
        auto& item = m_items[it->second];
        item.settled = item.settled || item.explained;
        it = item.settled ? m_byName.erase(it) : std::next(it);
    }
}

bool PriorLevels::allSettled() const {
    return m_byName.empty();
}

bool PriorLevels::isWanted(std::string_view package) const {
    return m_byName.find(package) != m_byName.end();
}

std::vector<std::string> PriorLevels::openPackages() const {
    std::vector<std::string> names;
    // The map is sorted by name, so equal names are neighbours and comparing with the last one
    // added is enough.
    for (auto& [name, index] : m_byName)
        if (names.empty() || names.back() != name)
            names.push_back(name);
    return names;
}

} // namespace syslevel
