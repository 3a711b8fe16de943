#include "syslevel.h"
#include "text.h"

namespace syslevel {

static bool sameField(std::string_view name, std::string_view wanted) {
    if (name.size() != wanted.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        char w = wanted[i];
        if (w >= 'A' && w <= 'Z')
            w = static_cast<char>(w - 'A' + 'a');
        if (c != w)
            return false;
    }
    return true;
}

// "want flag status": installed when the package is wanted (or held), its
// state is sound and it is fully unpacked and configured.
static bool isInstalled(std::string_view status) {
    auto want = nextWord(status);
    auto flag = nextWord(status);
    auto state = nextWord(status);
    return (want == "install" || want == "hold") && flag == "ok" && state == "installed" &&
           nextWord(status).empty();
}

static void applyField(DpkgPackage& package, std::string_view name, std::string_view value) {
    if (sameField(name, "Package"))
        package.name = value;
    else if (sameField(name, "Version"))
        package.version = value;
    else if (sameField(name, "Architecture"))
        package.architecture = value;
    else if (sameField(name, "Description"))
        package.summary = value;
    else if (sameField(name, "Essential"))
        package.essential = value == "yes";
    else if (sameField(name, "Status"))
        package.installed = isInstalled(value);
    else if (sameField(name, "Multi-Arch"))
        package.multiArchSame = value == "same";
}

DpkgStatus parseDpkgStatus(std::string_view text) {
    DpkgStatus result;
    DpkgPackage package;
    bool inStanza = false;
    int stanzaLine = 0;
    int lineNumber = 0;

    auto finishStanza = [&] {
        if (inStanza) {
            if (package.name.empty())
                result.problems.push_back("line " + std::to_string(stanzaLine) +
                                          ": entry without a Package field, skipped");
            else
                result.packages.push_back(package);
        }
        package = {};
        inStanza = false;
    };

    while (!text.empty()) {
        auto line = nextLine(text);
        ++lineNumber;
        if (trim(line).empty()) {
            finishStanza();
            continue;
        }
        if (isBlank(line.front())) {
            if (!inStanza)
                result.problems.push_back("line " + std::to_string(lineNumber) +
                                          ": continuation line outside an entry, skipped");
            continue; // continuation of a multi-line field; nothing we read
        }
        auto colon = line.find(':');
        auto name = trim(line.substr(0, colon));
        if (colon == std::string_view::npos || name.empty()) {
            result.problems.push_back("line " + std::to_string(lineNumber) +
                                      ": not a field, skipped");
            continue;
        }
        if (!inStanza) {
            inStanza = true;
            stanzaLine = lineNumber;
        }
        applyField(package, name, trim(line.substr(colon + 1)));
    }
    finishStanza();
    return result;
}

} // namespace syslevel
