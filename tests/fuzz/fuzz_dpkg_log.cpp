// The dpkg log's line parser and the search for prior levels, the very
// code the syslevel command runs, on arbitrary bytes.
#include "fuzz_support.h"
#include "syslevel.h"

#include <string_view>

namespace {

// One word of one line.
void checkWord(std::string_view word, std::string_view text, const char* what) {
    FUZZ_CHECK(within(word, text), "%s %s points outside the log", what, shown(word).c_str());
    FUZZ_CHECK(word.find_first_of(" \t\n") == std::string_view::npos, "%s %s is not one word", what,
               shown(word).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<syslevel::DpkgLogEvent> events;
    for (std::string_view rest = text; !rest.empty();) {
        auto end = rest.find('\n');
        auto line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        auto event = syslevel::parseDpkgLogLine(line);
        if (!event)
            continue;
        FUZZ_CHECK(!event->package.empty(), "event of no package to %s", shown(event->to).c_str());
        FUZZ_CHECK(!event->to.empty(), "event of %s to nothing", shown(event->package).c_str());
        checkWord(event->package, text, "package");
        checkWord(event->architecture, text, "architecture");
        checkWord(event->from, text, "old version");
        checkWord(event->to, text, "new version");
        FUZZ_CHECK(event->package.find(':') == std::string_view::npos, "package %s",
                   shown(event->package).c_str());
        events.push_back(*event);
    }

    // The prior level of each package brought to a version is the old
    // version of an upgrade to it (cut to the field bound, as every value
    // syslevel keeps), never that version itself. The first few are enough
    // to keep each run quick.
    std::vector<syslevel::Installed> asked;
    for (const auto& event : events) {
        if (asked.size() == 16)
            break;
        asked.push_back(
            {std::string(event.package), std::string(event.architecture), std::string(event.to)});
    }
    auto priors = syslevel::priorLevels(asked, {text});
    FUZZ_CHECK(priors.size() == asked.size(), "%zu priors for %zu packages", priors.size(),
               asked.size());
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const auto& prior = priors[i].version;
        if (prior.empty())
            continue;
        FUZZ_CHECK(prior != asked[i].version, "prior version of %s is the installed %s",
                   shown(asked[i].name).c_str(), shown(prior).c_str());
        bool recorded = false;
        for (const auto& event : events)
            recorded = recorded || (event.upgrade && event.package == asked[i].name &&
                                    event.from.substr(0, syslevel::kMaxFieldValue) == prior &&
                                    event.to == asked[i].version);
        FUZZ_CHECK(recorded, "prior version %s of %s is in no upgrade", shown(prior).c_str(),
                   shown(asked[i].name).c_str());
    }
    return 0;
}
