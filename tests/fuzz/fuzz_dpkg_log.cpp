// The dpkg log parser, and the search for a prior version, on arbitrary bytes.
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
    std::vector<syslevel::DpkgUpgrade> upgrades = syslevel::parseDpkgLog(text);

    for (const auto& upgrade : upgrades) {
        FUZZ_CHECK(!upgrade.package.empty(), "upgrade of no package to %s",
                   shown(upgrade.to).c_str());
        FUZZ_CHECK(!upgrade.to.empty(), "upgrade of %s to nothing", shown(upgrade.package).c_str());
        checkWord(upgrade.package, text, "package");
        checkWord(upgrade.architecture, text, "architecture");
        checkWord(upgrade.from, text, "old version");
        checkWord(upgrade.to, text, "new version");
        FUZZ_CHECK(upgrade.package.find(':') == std::string_view::npos, "package %s",
                   shown(upgrade.package).c_str());
    }

    // The prior version of each upgraded package is the old version of an
    // upgrade to what is installed, never the installed version itself. The
    // first few upgrades are enough to keep each run quick.
    std::size_t asked = 0;
    for (const auto& upgrade : upgrades) {
        if (++asked > 16)
            break;
        std::string_view prior =
            syslevel::priorVersion(upgrades, upgrade.package, upgrade.architecture, upgrade.to);
        if (prior.empty())
            continue;
        FUZZ_CHECK(prior != upgrade.to, "prior version of %s is the installed %s",
                   shown(upgrade.package).c_str(), shown(prior).c_str());
        bool recorded = false;
        for (const auto& other : upgrades)
            recorded = recorded || (other.package == upgrade.package && other.from == prior &&
                                    other.to == upgrade.to);
        FUZZ_CHECK(recorded, "prior version %s of %s is in no upgrade", shown(prior).c_str(),
                   shown(upgrade.package).c_str());
    }
    return 0;
}
