#include "syslevel.h"
#include "text.h"

namespace syslevel {

// Lines read "<date> <time> upgrade <package>[:<arch>] <old> <new>"; every
// other kind of line is of no interest here.
std::vector<DpkgUpgrade> parseDpkgLog(std::string_view text) {
    std::vector<DpkgUpgrade> upgrades;
    while (!text.empty()) {
        auto line = nextLine(text);
        if (line.find(" upgrade ") == std::string_view::npos)
            continue;
        nextWord(line); // date
        nextWord(line); // time
        if (nextWord(line) != "upgrade")
            continue;
        auto package = nextWord(line);
        DpkgUpgrade upgrade;
        upgrade.from = nextWord(line);
        upgrade.to = trim(nextWord(line));
        if (package.empty() || upgrade.to.empty() || !trim(line).empty())
            continue;
        auto colon = package.find(':');
        upgrade.package = package.substr(0, colon);
        if (colon != std::string_view::npos)
            upgrade.architecture = package.substr(colon + 1);
        upgrades.push_back(upgrade);
    }
    return upgrades;
}

std::string_view priorVersion(const std::vector<DpkgUpgrade>& upgrades, std::string_view package,
                              std::string_view architecture, std::string_view installed) {
    std::string_view prior;
    for (const auto& upgrade : upgrades) {
        if (upgrade.package != package || upgrade.to != installed || upgrade.from == installed)
            continue;
        if (!upgrade.architecture.empty() && !architecture.empty() &&
            upgrade.architecture != architecture)
            continue;
        prior = upgrade.from;
    }
    return prior;
}

} // namespace syslevel
