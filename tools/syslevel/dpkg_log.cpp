/*
 * Finds the version that an installed package was upgraded from, using the text of a dpkg log.
 * parseDpkgLog locates candidate lines and parseDpkgLogLine accepts or rejects each; priorVersion
 * then searches the resulting list, with upgradesTo as its test.
 */
#include "syslevel.h"
#include "text.h"

#include <cstring>

namespace syslevel {

// "<date> <time> upgrade <package>[:<arch>] <old> <new>"
std::optional<DpkgUpgrade> parseDpkgLogLine(std::string_view line) {
    nextWord(line); // date
    nextWord(line); // time
    if (nextWord(line) != "upgrade")
        return std::nullopt;
    auto package = nextWord(line);
    DpkgUpgrade upgrade;
    upgrade.from = nextWord(line);
    upgrade.to = trim(nextWord(line));
    // Exactly six words are accepted: an empty last version means too few, and anything left over
    // means too many.
    if (upgrade.to.empty() || !trim(line).empty())
        return std::nullopt;
    // "libc6:amd64" splits into "libc6" and "amd64"; without a colon the whole word is the package
    // and the architecture stays empty.
    auto colon = package.find(':');
    upgrade.package = package.substr(0, colon);
    if (colon != std::string_view::npos)
        upgrade.architecture = package.substr(colon + 1);
    if (upgrade.package.empty())
        return std::nullopt;
    return upgrade;
}

// The log is mostly other kinds of lines, so the search jumps from one
// " upgrade " to the next rather than going line by line.
std::vector<DpkgUpgrade> parseDpkgLog(std::string_view text) {
    static constexpr std::string_view marker = " upgrade ";
    std::vector<DpkgUpgrade> upgrades;
    std::size_t from = 0;
    while (from < text.size()) {
        auto* found = static_cast<const char*>(
            memmem(text.data() + from, text.size() - from, marker.data(), marker.size()));
        if (!found)
            break;
        auto at = static_cast<std::size_t>(found - text.data());
        // At position 0, at - 1 would wrap round and make rfind search the whole text.
        auto start = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
        start = start == std::string_view::npos ? 0 : start + 1;
        auto end = text.find('\n', at);
        end = end == std::string_view::npos ? text.size() : end;
        // Going on behind the line's end yields at most one upgrade per line, even if the marker
        // occurs twice in it.
        from = end + 1;
        if (auto upgrade = parseDpkgLogLine(text.substr(start, end - start)))
            upgrades.push_back(*upgrade);
    }
    return upgrades;
}

bool upgradesTo(const DpkgUpgrade& upgrade, std::string_view package, std::string_view architecture,
                std::string_view installed) {
    // An entry from the installed version to itself names no earlier level, so it does not count.
    if (upgrade.package != package || upgrade.to != installed || upgrade.from == installed)
        return false;
    // An architecture missing on either side matches any; "i386" against "amd64" does not.
    return upgrade.architecture.empty() || architecture.empty() ||
           upgrade.architecture == architecture;
}

std::string_view priorVersion(const std::vector<DpkgUpgrade>& upgrades, std::string_view package,
                              std::string_view architecture, std::string_view installed) {
    std::string_view prior;
    // There is no early exit, so the last match in log order wins: with 1.0 to 1.2, 1.2 to 1.1 and
    // 1.1 to 1.2, installed 1.2 gives 1.1. Without a match the result is empty.
    for (const auto& upgrade : upgrades)
        if (upgradesTo(upgrade, package, architecture, installed))
            prior = upgrade.from;
    return prior;
}

} // namespace syslevel
