// The level each package had before its last upgrade, from dpkg's logs.
#include "syslevel.h"
#include "text.h"

namespace syslevel {

// "<date> <time> upgrade|install <package>[:<arch>] <old> <new>", nothing behind.
std::optional<DpkgLogEvent> parseDpkgLogLine(std::string_view line) {
    DpkgLogEvent event;
    event.date = nextWord(line);
    event.time = nextWord(line);
    auto action = nextWord(line);
    if (action != "upgrade" && action != "install")
        return std::nullopt;
    event.upgrade = action == "upgrade";
    auto package = nextWord(line);
    event.from = nextWord(line);
    event.to = trim(nextWord(line));
    // An empty new version means the line ended early; text left over means it has another form.
    if (event.to.empty() || !trim(line).empty())
        return std::nullopt;
    // "libc6:amd64" splits into libc6 and amd64; without a colon the whole word is the package and
    // the architecture is left unset.
    auto colon = package.find(':');
    event.package = package.substr(0, colon);
    if (colon != std::string_view::npos)
        event.architecture = package.substr(colon + 1);
    if (event.package.empty())
        return std::nullopt;
    return event;
}

// Packages are registered in the caller's order, because priors() answers by the same index.
PriorFinder::PriorFinder(const std::vector<Installed>& packages) : m_count(packages.size()) {
    for (const auto& package : packages)
        m_levels.want(package.name, package.architecture, package.version);
}

void PriorFinder::line(std::string_view line) {
    // Most lines are of other kinds; a search for the action rules them out.
    if (line.find(" upgrade ") == std::string_view::npos &&
        line.find(" install ") == std::string_view::npos)
        return;
    auto event = parseDpkgLogLine(line);
    if (!event || !m_levels.isWanted(event->package))
        return;
    auto when = std::string(event->date) + ' ' + std::string(event->time);
    // Only an upgrade passes on its old version; an install's is dropped.
    auto from = event->upgrade ? event->from : std::string_view();
    // The last value marks an upgrade from a version to itself, such as 1.2-1 to 1.2-1, which
    // changes no level.
    m_levels.take({event->package, event->architecture, from, event->to, when,
                   event->upgrade && event->from == event->to});
}

std::vector<Prior> PriorFinder::priors() const {
    std::vector<Prior> priors(m_count);
    for (std::size_t i = 0; i < m_count; ++i) {
        priors[i].version = m_levels.prior(i);
        priors[i].since = m_levels.dateOf(i);
        // since is set either way, but date stays empty unless there is a prior version for it to
        // belong to.
        if (!priors[i].version.empty())
            priors[i].date = priors[i].since;
    }
    return priors;
}

std::vector<Prior> priorLevels(const std::vector<Installed>& packages,
                               const std::vector<std::string_view>& logsNewestFirst) {
    PriorFinder finder(packages);
    for (auto text : logsNewestFirst) {
        // Asked only between logs: within a log later lines are newer, so one that has been
        // started is read to its end.
        if (finder.done())
            break;
        while (!text.empty())
            finder.line(nextLine(text));
        // Closes this log before the next, older one begins.
        finder.endLog();
    }
    return finder.priors();
}

} // namespace syslevel
