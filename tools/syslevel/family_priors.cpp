/*
 * Finds, for the packages registered with want(), the version each had before its installed one.
 * All want() calls come first, then take() for the changes of a log and endOfLog() after it, log
 * by log from the newest. An item goes from open to explained to settled, and a settled one
 * ignores older logs.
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

std::size_t PriorLevels::want(std::string package, std::string arch, std::string installed) {
    // Stored without a zero epoch, so that take() can compare directly. Items are only appended,
    // so the index stays valid.
    m_items.push_back({std::move(package), std::move(arch), withoutZeroEpoch(installed), {}, {}});
    return m_items.size() - 1;
}

void PriorLevels::take(const VersionChange& change) {
    if (change.reinstall)
        return;
    for (auto& item : m_items) {
        if (item.settled || item.package != change.package)
            continue;
        if (!change.arch.empty() && !item.arch.empty() && change.arch != item.arch)
            continue;
        // Only a change that led to the installed version counts. With "1.2-3" installed, a change
        // from "1.1-1" to "0:1.2-3" matches and gives the prior "1.1-1".
        if (withoutZeroEpoch(change.to) != item.installed)
            continue;
        auto from = withoutZeroEpoch(change.from);
        if (from == item.installed)
            continue;
        // A later match in the same log overwrites this one, since settled is set only in
        // endOfLog(). An install has an empty from: it explains the item too and leaves prior
        // empty.
        item.prior = from.substr(0, kMaxFieldValue);
        item.date = std::string(change.date.substr(0, 64));
        item.explained = true;
    }
}

void PriorLevels::endOfLog() {
    for (auto& item : m_items)
        item.settled = item.settled || item.explained;
}

bool PriorLevels::allSettled() const {
    for (auto& item : m_items)
        if (!item.settled)
            return false;
    return true;
}

bool PriorLevels::isWanted(std::string_view package) const {
    for (auto& item : m_items)
        if (!item.settled && item.package == package)
            return true;
    return false;
}

std::vector<std::string> PriorLevels::openPackages() const {
    std::vector<std::string> names;
    // A package wanted for two architectures has two items but is named once.
    for (auto& item : m_items)
        if (!item.settled && std::find(names.begin(), names.end(), item.package) == names.end())
            names.push_back(item.package);
    return names;
}

} // namespace syslevel
