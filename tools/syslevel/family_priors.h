// The prior level of each package asked about: the version it had before the
// latest change that brought in its installed one, from the change logs of
// dpkg, rpm and pacman systems: the one finder of all three families. A
// change of another architecture counts where one of the two is "all"
// (dpkg logs a change between "all" and a machine's architecture under
// the old one). Logs are fed newest first, each in its own order;
// once a log explains a package's installed version, older logs cannot
// change it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace syslevel {

// One change of a package's version that a log records.
struct VersionChange {
    std::string_view package{};
    std::string_view arch{}; // empty when the log names none
    std::string_view from{}; // empty for an install of a package not there before
    std::string_view to{};
    std::string_view date{};
    bool reinstall = false; // the same version again: explains nothing
};

class PriorLevels {
  public:
    // rpm's logs may spell a version with an epoch of 0 or without it, and
    // the finder takes both as one (the prior then without it); dpkg's
    // levels are taken as dpkg writes them.
    explicit PriorLevels(bool zeroEpochIsNone = true) : m_zeroEpochIsNone(zeroEpochIsNone) {}

    // A package asked about, in order: an index for prior() and date().
    std::size_t want(std::string package, std::string arch, std::string installed);

    void take(const VersionChange& change);
    // The end of one log: what it explained is settled.
    void endOfLog();
    bool allSettled() const;
    // Whether package is still open, so that a log reader keeps what it
    // needs of it.
    bool isWanted(std::string_view package) const;
    // The names of the packages still open, each once.
    std::vector<std::string> openPackages() const;

    const std::string& prior(std::size_t index) const { return m_items[index].prior; }
    const std::string& dateOf(std::size_t index) const { return m_items[index].date; }

  private:
    struct Item {
        std::string package, arch, installed, prior, date;
        bool explained = false, settled = false;
    };
    std::vector<Item> m_items;
    std::multimap<std::string, std::size_t, std::less<>> m_byName; // packages open, by name
    bool m_zeroEpochIsNone = true;

    std::string level(std::string_view evr) const;
};

// rpm's versions as the logs spell them compared with the installed one:
// an epoch of 0 is no epoch.
std::string withoutZeroEpoch(std::string_view evr);

} // namespace syslevel
