/*
 * Turns the text of a dpkg status database into package records, one line at a time. Text lines go
 * through line(), which gathers fields in m_package and hands the record out when a blank line
 * ends its entry. The last entry may have no blank line after it, so finish() must be called once
 * the text is used up. Entries that are not installed are returned too, with installed false,
 * while malformed lines are reported and skipped.
 */
#include "syslevel.h"
#include "text.h"

namespace syslevel {

// Field names are matched without regard to case; wanted is in small letters.
static bool sameField(std::string_view name, std::string_view wanted) {
    // The loop runs over name alone, so wanted must be at least as long; the switch on the length
    // in applyField sees to that.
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
    // "hold ok installed" passes, "deinstall ok config-files" fails on its first word, and a
    // fourth word fails any status.
    return (want == "install" || want == "hold") && flag == "ok" && state == "installed" &&
           nextWord(status).empty();
}

static std::string kept(std::string_view value) {
    // The trim comes after the cut, which may leave a blank at the end.
    return std::string(trim(value.substr(0, kMaxFieldValue)));
}

// Most fields are of no interest; their length alone rules most of them out.
static void applyField(DpkgPackage& package, std::string_view name, std::string_view value) {
    switch (name.size()) {
    case 6:
        if (sameField(name, "status")) {
            package.state = kept(value);
            package.installed = isInstalled(value);
        } else if (sameField(name, "source"))
            package.source = kept(nextWord(value)); // "glibc" or "util-linux (2.38.1-5)"
        break;
    case 7:
        if (sameField(name, "package"))
            package.name = kept(value);
        else if (sameField(name, "version"))
            package.version = kept(value);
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
            package.summary = kept(value);
        break;
    case 12:
        if (sameField(name, "architecture"))
            package.architecture = kept(value);
        break;
    }
}

void DpkgStatusParser::problem(std::size_t lineNumber, const char* what) {
    // The count goes on past the limit, so it stays exact when further texts are dropped.
    if (++problemCount <= kMaxProblemTexts)
        problems.push_back("line " + std::to_string(lineNumber) + ": " + what);
}

std::optional<DpkgPackage> DpkgStatusParser::endStanza() {
    std::optional<DpkgPackage> done;
    if (m_inStanza) {
        if (m_package.name.empty())
            problem(m_stanzaLine, "entry without a Package field, skipped");
        else
            done = std::move(m_package);
    }
    // The record may have been moved from, and the fields of a skipped entry must not leak into
    // the next one.
    m_package = {};
    m_inStanza = false;
    return done;
}

std::optional<DpkgPackage> DpkgStatusParser::line(std::string_view line) {
    ++m_lineNumber;
    // Tested first because line.front() below needs at least one character. A line of blanks alone
    // ends the entry as well.
    if (trim(line).empty())
        return endStanza();
    if (isBlank(line.front())) {
        if (!m_inStanza)
            problem(m_lineNumber, "continuation line outside an entry, skipped");
        return std::nullopt; // continuation of a multi-line field; nothing we read
    }
    auto colon = line.find(':');
    auto name = trim(line.substr(0, colon));
    if (colon == std::string_view::npos || name.empty()) {
        problem(m_lineNumber, "not a field, skipped");
        return std::nullopt;
    }
    // The first real field opens the entry; its line number is kept for the message about a
    // missing name.
    if (!m_inStanza) {
        m_inStanza = true;
        m_stanzaLine = m_lineNumber;
    }
    applyField(m_package, name, trim(line.substr(colon + 1)));
    return std::nullopt;
}

std::optional<DpkgPackage> DpkgStatusParser::finish() {
    return endStanza();
}

DpkgStatus parseDpkgStatus(std::string_view text) {
    DpkgStatus result;
    DpkgStatusParser parser;
    while (!text.empty())
        if (auto package = parser.line(nextLine(text)))
            result.packages.push_back(std::move(*package));
    if (auto package = parser.finish())
        result.packages.push_back(std::move(*package));
    // Taken after finish(), which may itself add a problem.
    result.problems = std::move(parser.problems);
    result.problemCount = parser.problemCount;
    return result;
}

} // namespace syslevel
