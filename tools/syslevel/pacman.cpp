/*
 * Reads pacman's local database and its log. Folder names below kPacmanLocal serve to choose which
 * desc files to open, and the name inside each desc then confirms the choice. readPacmanPackages
 * looks up given names, readOtherPacmanPackages takes the rest up to a limit, and both parse
 * through parsePacmanDesc. readPacmanLog passes the wanted packages' earlier levels to a
 * PriorLevels, line by line through parsePacmanLogLine.
 */
#include "pacman.h"
#include "syslevel.h"
#include "text.h"

#include <algorithm>
#include <map>

namespace syslevel {

namespace {

// A desc file is small; one larger than this is not a package's.
constexpr std::size_t kMaxDesc = 1 << 20;
// Folders of one name kept: a database holds one per name.
constexpr std::size_t kMaxFoldersPerName = 4;

// "glibc>=2.38" gives "glibc"; "sh: for scripts" (an optional one) "sh".
std::string_view dependencyName(std::string_view value) {
    // Without any of these characters end is npos and the whole value is the name.
    // "libfoo.so=1-64" gives "libfoo.so".
    auto end = value.find_first_of("<>=: ");
    return value.substr(0, end);
}

// Cuts a value to kMaxFieldValue and copies it, so the result does not depend on the text it was
// read from.
std::string kept(std::string_view value) {
    return std::string(value.substr(0, kMaxFieldValue));
}

// The name in a folder NAME-VERSION-REL: all but its last two dash parts.
std::string_view folderName(std::string_view folder) {
    // In "glibc-2.39-1" the last dash is at 10 and the one before it at 5, which leaves "glibc";
    // dashes within the name survive, as in "xorg-server-21.1.11-1". Testing for 0 keeps rel - 1
    // from wrapping around. A folder without two such dashes gives an empty name.
    auto rel = folder.rfind('-');
    if (rel == std::string_view::npos || rel == 0)
        return {};
    auto version = folder.rfind('-', rel - 1);
    if (version == std::string_view::npos || version == 0)
        return {};
    return folder.substr(0, version);
}

} // namespace

// A desc is a run of sections: a %FIELD% line, its values one per line, then a blank line. Unknown
// fields are read past, and a field that never appears stays empty.
PacmanPackage parsePacmanDesc(std::string_view text) {
    PacmanPackage package;
    std::string_view field;
    bool first = true;
    while (!text.empty()) {
        auto line = trim(nextLine(text));
        if (line.empty()) {
            field = {};
            continue;
        }
        // A header counts only while no section is open, so a value that itself starts and ends
        // with '%' remains a value.
        if (field.empty() && line.size() > 2 && line.front() == '%' && line.back() == '%') {
            field = line;
            first = true;
            continue;
        }
        // Single-valued fields keep their first line only, which first tracks; %DEPENDS% takes
        // each line until kMaxDepends is reached.
        if (field == "%NAME%" && first)
            package.name = kept(line);
        else if (field == "%VERSION%" && first)
            package.version = kept(line);
        else if (field == "%DESC%" && first)
            package.description = kept(line);
        else if (field == "%BASE%" && first)
            package.base = kept(line);
        else if (field == "%ARCH%" && first)
            package.arch = kept(line);
        else if (field == "%DEPENDS%" && package.depends.size() < kMaxDepends) {
            auto name = dependencyName(line);
            if (!name.empty())
                package.depends.push_back(kept(name));
        }
        first = false;
    }
    return package;
}

// "[2024-02-01T10:00:00+0000] [ALPM] upgraded glibc (2.38-7 -> 2.39-1)";
// older logs have "[2019-01-01 10:00]" and no "[ALPM]".
std::optional<PacmanEvent> parsePacmanLogLine(std::string_view line) {
    line = trim(line);
    if (!line.starts_with('['))
        return std::nullopt;
    auto close = line.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    PacmanEvent event;
    event.date = line.substr(1, close - 1);
    line = trim(line.substr(close + 1));
    // "[ALPM-SCRIPTLET]" does not match, since its sixth character is '-' and not ']', and so
    // falls to the rejection below.
    if (line.starts_with("[ALPM]"))
        line = trim(line.substr(6));
    else if (line.starts_with('['))
        return std::nullopt; // another part of pacman speaking: [PACMAN], [ALPM-SCRIPTLET]
    event.action = nextWord(line);
    event.package = nextWord(line);
    line = trim(line);
    // This drops lines without a version, such as "transaction started", where nothing follows the
    // second word.
    if (event.package.empty() || !line.starts_with('(') || !line.ends_with(')'))
        return std::nullopt;
    auto versions = line.substr(1, line.size() - 2);
    auto arrow = versions.find(" -> ");
    bool change = event.action == "upgraded" || event.action == "downgraded";
    if (change) {
        if (arrow == std::string_view::npos)
            return std::nullopt;
        // For "2.38-7 -> 2.39-1" the arrow is found at 6, so from is "2.38-7" and to starts at 10,
        // past the four characters of " -> ".
        event.from = trim(versions.substr(0, arrow));
        event.to = trim(versions.substr(arrow + 4));
    } else if (event.action == "installed" || event.action == "reinstalled" ||
               event.action == "removed") {
        if (arrow != std::string_view::npos)
            return std::nullopt;
        // The single version always goes to to, even for "removed", where it is the version that
        // went away. Callers must look at action before they take to as the level reached.
        event.to = trim(versions);
    } else {
        return std::nullopt;
    }
    // A version holds no space, so text with one inside the parentheses is not a version entry.
    if (event.to.empty() || event.to.find(' ') != std::string_view::npos ||
        (change && (event.from.empty() || event.from.find(' ') != std::string_view::npos)))
        return std::nullopt;
    return event;
}

bool hasPacmanDatabase(const Root& root) {
    return root.exists(std::string(kPacmanLocal) + "/ALPM_DB_VERSION") || root.exists(kPacmanLocal);
}

PacmanDatabase readOtherPacmanPackages(const Root& root, const std::set<std::string>& named,
                                       std::size_t max) {
    constexpr std::size_t kMaxOtherDesc = 64 << 10;
    constexpr std::size_t kMaxAllDescs = std::size_t{256} << 20;
    std::map<std::string, std::string> folders; // one folder per name
    root.forEachName(kPacmanLocal, [&](std::string_view folder) {
        auto name = std::string(folderName(folder));
        if (name.empty() || named.count(name) || (folders.size() >= max && !folders.count(name)))
            return;
        // emplace leaves an existing entry alone, so the first folder seen for a name is the one
        // read.
        folders.emplace(name, folder);
    });
    PacmanDatabase database;
    std::size_t budget = kMaxAllDescs;
    for (auto& [name, folder] : folders) {
        if (budget == 0) {
            database.problems.push_back(std::string(kPacmanLocal) +
                                        ": read no further than 256 MiB of desc files");
            break;
        }
        auto path = std::string(kPacmanLocal) + "/" + folder + "/desc";
        // Each read is limited to 64 KiB or what is left of the 256 MiB, whichever is less; the
        // min in the subtraction keeps the unsigned budget from wrapping below 0.
        auto desc = root.read(path, std::min(kMaxOtherDesc, budget));
        budget -= std::min(budget, desc.text.size());
        if (!desc.error.empty()) {
            database.problems.push_back(path + ": " + desc.error);
            continue;
        }
        auto package = parsePacmanDesc(desc.text);
        // A folder whose desc names another package is passed over silently here, while
        // readPacmanPackages reports it.
        if (package.name != name)
            continue;
        package.folder = folder;
        database.packages.push_back(std::move(package));
    }
    return database;
}

PacmanDatabase readPacmanPackages(const Root& root, const std::set<std::string>& names) {
    PacmanDatabase database;
    std::map<std::string, std::vector<std::string>, std::less<>> folders;
    // Choosing by folder name first means that only the desc files of wanted packages are opened.
    root.forEachName(kPacmanLocal, [&](std::string_view folder) {
        auto name = folderName(folder);
        auto it = names.find(std::string(name));
        if (it == names.end())
            return;
        auto& list = folders[*it];
        if (list.size() < kMaxFoldersPerName)
            list.emplace_back(folder);
    });
    for (auto& [name, list] : folders) {
        // Further folders of a name are tried only when an earlier one cannot be read or names
        // another package.
        for (auto& folder : list) {
            auto path = std::string(kPacmanLocal) + "/" + folder + "/desc";
            auto desc = root.read(path, kMaxDesc);
            if (!desc.error.empty()) {
                database.problems.push_back(path + ": " + desc.error);
                continue;
            }
            auto package = parsePacmanDesc(desc.text);
            if (package.name != name) {
                database.problems.push_back(path + ": names " +
                                            (package.name.empty() ? "no package" : package.name));
                continue;
            }
            package.folder = folder;
            database.packages.push_back(std::move(package));
            break; // one installed version per name
        }
    }
    return database;
}

bool readPacmanLog(const Root& root, PriorLevels& priors, std::vector<std::string>& problems) {
    auto file = root.open(kPacmanLog);
    // A missing log gives false without a problem; one that exists but cannot be opened also adds
    // the reason.
    if (!file.isOpen()) {
        if (!file.missing)
            problems.push_back(std::string(kPacmanLog) + ": " + file.error);
        return false;
    }
    LineReader reader(std::move(file));
    std::string_view line;
    while (reader.next(line)) {
        auto event = parsePacmanLogLine(line);
        // A removal carries the removed version in to, which would otherwise pass for a level the
        // package had reached.
        if (!event || event->action == "removed" || !priors.isWanted(event->package))
            continue;
        // The second field stays empty because the log line names no architecture. For an install
        // or reinstall from is empty too, and the last field tells the two apart.
        priors.take({event->package,
                     {},
                     event->from,
                     event->to,
                     event->date,
                     event->action == "reinstalled"});
    }
    // An error partway is reported, but the levels read before it are kept and the result is still
    // true.
    if (!reader.error.empty())
        problems.push_back(std::string(kPacmanLog) + ": " + reader.error);
    priors.endOfLog();
    return true;
}

} // namespace syslevel
