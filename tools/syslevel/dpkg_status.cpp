/*
 * Reads a whole dpkg status text in one pass and returns its packages with the problems met on the
 * way. A single package record is filled through applyField and added to the result when
 * finishStanza runs, at a blank line or at the end of the text. The inStanza flag tells whether an
 * entry has begun, and so whether a blank line yields a package and whether an indented line is in
 * place. Problems name their line, counted from 1, and do not stop the reading.
 */
#include "syslevel.h"
#include "text.h"

namespace syslevel {

// Field names are matched without regard to case; wanted is in small letters.
static bool sameField(std::string_view name, std::string_view wanted) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + ('a' - 'A'));
        if (c != wanted[i])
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

// Most fields are of no interest; their length alone rules most of them out.
static void applyField(DpkgPackage& package, std::string_view name, std::string_view value) {
    // The cases also give sameField the equal lengths it relies on: "multi-arch" has 10 characters
    // and is compared with names of 10 only. A field that is repeated within an entry overwrites
    // the earlier value.
    switch (name.size()) {
    case 6:
        if (sameField(name, "status"))
            package.installed = isInstalled(value);
        break;
    case 7:
        if (sameField(name, "package"))
            package.name = value;
        else if (sameField(name, "version"))
            package.version = value;
        break;
    case 9:
        if (sameField(name, "essential"))
            package.essential = value == "yes";
        break;
    case 10:
        if (sameField(name, "multi-arch"))
            package.multiArchSame = value == "same";
        break;
    case 11:
        if (sameField(name, "description"))
            package.summary = value;
        break;
    case 12:
        if (sameField(name, "architecture"))
            package.architecture = value;
        break;
    }
}

DpkgStatus parseDpkgStatus(std::string_view text) {
    DpkgStatus result;
    DpkgPackage package;
    bool inStanza = false;
    int stanzaLine = 0;
    int lineNumber = 0;

    // With no entry open this adds neither a package nor a problem, so several blank lines in a
    // row do no harm.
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
        // Without a colon, name is the whole line, so the npos test is what rejects it. It has to
        // come before colon + 1 is used, which would wrap to 0 and take the whole line as the
        // value.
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
    // Closes an entry that no blank line follows.
    finishStanza();
    return result;
}

} // namespace syslevel
