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
    if (event.to.empty() || !trim(line).empty())
        return std::nullopt;
    auto colon = package.find(':');
    event.package = package.substr(0, colon);
    if (colon != std::string_view::npos)
        event.architecture = package.substr(colon + 1);
    if (event.package.empty())
        return std::nullopt;
    return event;
}

PriorFinder::PriorFinder(std::vector<Installed> packages)
    : m_packages(std::move(packages)), m_priors(m_packages.size()), m_thisLog(m_packages.size()),
      m_settled(m_packages.size()), m_open(m_packages.size()) {
    for (std::size_t i = 0; i < m_packages.size(); ++i)
        m_byName.emplace(m_packages[i].name, i);
}

void PriorFinder::line(std::string_view line) {
    // Most lines are of other kinds; a search for the action rules them out.
    if (line.find(" upgrade ") == std::string_view::npos &&
        line.find(" install ") == std::string_view::npos)
        return;
    auto event = parseDpkgLogLine(line);
    if (!event)
        return;
    auto [first, last] = m_byName.equal_range(event->package);
    for (auto it = first; it != last; ++it) {
        auto i = it->second;
        const auto& package = m_packages[i];
        bool architectureFits = event->architecture.empty() || package.architecture.empty() ||
                                event->architecture == package.architecture ||
                                event->architecture == "all" || package.architecture == "all";
        if (m_settled[i] || !architectureFits || event->to != package.version)
            continue;
        auto when = std::string(event->date) + ' ' + std::string(event->time);
        if (!event->upgrade)
            m_thisLog[i] = Prior{{}, {}, when.substr(0, kMaxFieldValue)};
        else if (event->from != package.version)
            m_thisLog[i] = Prior{std::string(event->from.substr(0, kMaxFieldValue)), when,
                                 when.substr(0, kMaxFieldValue)};
    }
}

void PriorFinder::endLog() {
    for (std::size_t i = 0; i < m_packages.size(); ++i) {
        if (!m_thisLog[i])
            continue;
        m_priors[i] = std::move(*m_thisLog[i]);
        m_thisLog[i].reset();
        m_settled[i] = true;
        --m_open;
    }
}

std::vector<Prior> priorLevels(const std::vector<Installed>& packages,
                               const std::vector<std::string_view>& logsNewestFirst) {
    PriorFinder finder(packages);
    for (auto text : logsNewestFirst) {
        if (finder.done())
            break;
        while (!text.empty())
            finder.line(nextLine(text));
        finder.endLog();
    }
    return finder.priors();
}

} // namespace syslevel
