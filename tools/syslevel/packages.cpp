/*
 * Turns an installed system into the list of entries to report, with dpkg's status database as the
 * main source. collectEntries starts with the release, stops early if familyEntries gives a
 * result, and otherwise adds the kernel and the packages. For those, packageEntries reads the
 * database once into bounded lists, picks the wanted packages, fills the remaining room with
 * essential ones in name order, looks up prior versions in the dpkg logs and builds the entries.
 * Where the database cannot be opened, the C library is reported instead. Problems met on the way
 * are collected in messages.
 */
#include "families.h"
#include "sources.h"
#include "text.h"

#include <algorithm>
#include <map>
#include <set>

namespace syslevel {

static constexpr const char* kStatusFile = "/var/lib/dpkg/status";

// Beside the essential set, what a desktop's About panel names: the C
// library, the init system, the windowing system and the toolkit this
// program's window runs on. Where several init systems are listed the
// first installed one is the system's.
struct Wanted {
    const char* package;
    const char* type;
    const char* kind;
    const char* instead; // report this package when the wanted one is installed
};
// The order matters: rows become entries from top to bottom, and the first row of type IN that
// yields a package shuts out the others. With systemd-sysv and openrc both installed, systemd is
// reported.
static constexpr Wanted kWanted[] = {
    {"libc6", "LC", "system-C-library", nullptr},
    {"systemd-sysv", "IN", "init-system-package", "systemd"},
    {"sysvinit-core", "IN", "init-system-package", nullptr},
    {"runit-init", "IN", "init-system-package", nullptr},
    {"openrc", "IN", "init-system-package", nullptr},
    {"xserver-xorg-core", "WS", "windowing-system", nullptr},
    {"xwayland", "WS", "windowing-system", nullptr},
    {"libqt6widgets6", "TK", "GUI-toolkit-library", nullptr},
};
static constexpr std::size_t kMaxPerName = 8; // one per architecture is plenty

// A package on its way to becoming an entry. findPriors keeps pointers to these and views of their
// names, so the vector must not grow or shrink while it runs.
struct Found {
    DpkgPackage package;
    const char* type = "EP";
    const char* kind = "Debian-essential";
    std::string prior;
};

// Decides what take keeps in Database::wanted, so it must accept each name that pick is asked for,
// replacements such as systemd included. dpkg is kept there for its architecture alone.
static bool isWanted(std::string_view name) {
    for (auto& wanted : kWanted)
        if (name == wanted.package || (wanted.instead && name == wanted.instead))
            return true;
    return name == "dpkg";
}

// What the status database holds of interest, kept within bounds: the
// first max essential packages by name and the few wanted ones.
struct Database {
    std::map<std::pair<std::string, std::string>, DpkgPackage> essential;
    std::size_t essentialCount = 0;
    // No list in here is empty, as take creates one only to put a package into it at once; the
    // calls of front() rely on that.
    std::map<std::string, std::vector<DpkgPackage>> wanted;
};

static void take(Database& database, DpkgPackage&& package, std::size_t max) {
    if (!package.installed)
        return;
    if (isWanted(package.name)) {
        auto& list = database.wanted[package.name];
        if (list.size() < kMaxPerName)
            list.push_back(package);
    }
    if (!package.essential)
        return;
    ++database.essentialCount;
    // The key is copied out before package is moved from.
    auto key = std::make_pair(package.name, package.architecture);
    database.essential.insert_or_assign(key, std::move(package));
    // Dropping the greatest key after an insertion leaves the max smallest, whatever order the
    // packages come in: with max 2, the names c, a, b leave a and b.
    if (database.essential.size() > max)
        database.essential.erase(std::prev(database.essential.end()));
}

static std::optional<Database> readStatus(const Root& root, std::size_t max, Messages& messages) {
    auto file = root.open(kStatusFile);
    if (!file.isOpen()) {
        // A missing file is no trouble where dpkg's folder is missing too: that system does not
        // use dpkg. If the folder exists, or the file fails to open for another reason, the error
        // is told.
        if (!file.missing || root.exists("/var/lib/dpkg"))
            messages.push_back(std::string(kStatusFile) + ": " + file.error);
        return std::nullopt;
    }
    LineReader reader(std::move(file));
    DpkgStatusParser parser;
    Database database;
    std::string_view line;
    while (reader.next(line))
        if (auto package = parser.line(line))
            take(database, std::move(*package), max);
    // The last package may end with the file instead of a blank line; without this call it would
    // be lost.
    if (auto package = parser.finish())
        take(database, std::move(*package), max);
    if (!reader.error.empty())
        messages.push_back(std::string(kStatusFile) + ": " + reader.error);
    for (auto& problem : parser.problems)
        messages.push_back(std::string(kStatusFile) + ": " + problem);
    if (parser.problemCount > parser.problems.size())
        messages.push_back(std::string(kStatusFile) + ": " +
                           std::to_string(parser.problemCount - parser.problems.size()) +
                           " more problem(s)");
    return database;
}

// The architecture dpkg itself is built for is the system's own.
static std::string nativeArchitecture(const Database& database) {
    auto dpkg = database.wanted.find("dpkg");
    return dpkg == database.wanted.end() ? std::string() : dpkg->second.front().architecture;
}

// Prefers the native build or one for all architectures, so that a foreign one listed first is not
// reported; failing both, the first listed is taken. nullptr means that none was recorded as
// installed. The pointer leads into database, which must outlive it.
static const DpkgPackage* pick(const Database& database, const char* name,
                               const std::string& native) {
    auto it = database.wanted.find(name);
    if (it == database.wanted.end())
        return nullptr;
    for (auto& package : it->second)
        if (package.architecture == native || package.architecture == "all")
            return &package;
    return &it->second.front();
}

static std::vector<Found> wantedPackages(const Database& database) {
    auto native = nativeArchitecture(database);
    std::vector<Found> found;
    bool haveInit = false;
    for (auto& wanted : kWanted) {
        bool init = std::string_view(wanted.type) == "IN";
        if (init && haveInit)
            continue;
        auto* package = pick(database, wanted.package, native);
        if (package && wanted.instead)
            package = pick(database, wanted.instead, native);
        if (!package)
            continue;
        // Set only by a row that yielded a package, so an init system that is not installed leaves
        // the turn to the next.
        haveInit = haveInit || init;
        found.push_back({*package, wanted.type, wanted.kind, {}});
    }
    return found;
}

// dpkg.log and its rotations, newest first: dpkg.log, dpkg.log.1,
// dpkg.log.2.gz ... dpkg.log.12.gz.
// At most this many rotations are read, the newest ones.
static constexpr std::size_t kMaxLogs = 100;

static std::vector<std::string> logFiles(const Root& root) {
    // Ordered by number first, so that 2 comes before 10, which sorting by name would reverse. The
    // last element is the oldest log and the first to be dropped.
    std::set<std::pair<unsigned long, std::string>> rotated;
    root.forEachName("/var/log", [&](std::string_view name) {
        if (!name.starts_with("dpkg.log."))
            return;
        auto number = name.substr(9);
        if (number.ends_with(".gz"))
            number.remove_suffix(3);
        // At most six digits keep std::stoul within range; a name such as dpkg.log.old is passed
        // over.
        if (number.empty() || number.size() > 6 ||
            number.find_first_not_of("0123456789") != std::string_view::npos)
            return;
        rotated.emplace(std::stoul(std::string(number)), name);
        if (rotated.size() > kMaxLogs)
            rotated.erase(std::prev(rotated.end()));
    });
    std::vector<std::string> files{"/var/log/dpkg.log"};
    for (auto& [number, name] : rotated)
        files.push_back("/var/log/" + name);
    return files;
}

// "<date> <time> install <package>[:<arch>] <old> <new>": how a package
// that was not installed comes in.
static std::optional<DpkgUpgrade> parseInstall(std::string_view line) {
    nextWord(line);
    nextWord(line);
    if (nextWord(line) != "install")
        return std::nullopt;
    auto package = nextWord(line);
    DpkgUpgrade install;
    install.from = nextWord(line);
    install.to = nextWord(line);
    auto colon = package.find(':');
    install.package = package.substr(0, colon);
    if (colon != std::string_view::npos)
        install.architecture = package.substr(colon + 1);
    return install;
}

// The prior level of each package: the old version of the latest upgrade
// to its installed one. The logs are read from the newest back, each from
// its start; once a log shows how a package's installed version came in
// (an upgrade to it, or an install of it), older logs cannot change it, and
// when that holds for every package the older logs are not read at all.
static void findPriors(const Root& root, std::vector<Found>& found, Messages& messages) {
    std::map<std::string_view, std::vector<Found*>> byName;
    for (auto& item : found)
        byName[item.package.name].push_back(&item);
    std::set<Found*> open;
    for (auto& item : found)
        open.insert(&item);
    for (auto& path : logFiles(root)) {
        if (open.empty())
            break;
        auto file = root.open(path);
        if (!file.isOpen()) {
            if (!file.missing)
                messages.push_back(path + ": " + file.error);
            continue;
        }
        // Kept apart from open until the log is read through, so that a later line can replace
        // what an earlier one said: an upgrade from 1.0 to 1.2 followed by one from 1.1 to 1.2
        // gives the prior version 1.1.
        std::set<Found*> settled;
        LineReader reader(std::move(file));
        std::string_view line;
        while (reader.next(line)) {
            bool upgrade = line.find(" upgrade ") != std::string_view::npos;
            if (!upgrade && line.find(" install ") == std::string_view::npos)
                continue;
            auto event = upgrade ? parseDpkgLogLine(line) : parseInstall(line);
            if (!event)
                continue;
            auto it = byName.find(event->package);
            if (it == byName.end())
                continue;
            for (auto* item : it->second) {
                if (!open.count(item))
                    continue;
                const auto& package = item->package;
                if (upgrade &&
                    upgradesTo(*event, package.name, package.architecture, package.version)) {
                    item->prior = event->from.substr(0, kMaxFieldValue);
                    settled.insert(item);
                } else if (!upgrade && event->to == package.version &&
                           (event->architecture.empty() ||
                            event->architecture == package.architecture)) {
                    // A fresh install has no earlier version, so one found further up in this log
                    // is withdrawn.
                    item->prior.clear();
                    settled.insert(item);
                }
            }
        }
        if (!reader.error.empty())
            messages.push_back(path + ": " + reader.error);
        for (auto* item : settled)
            open.erase(item);
    }
}

static Entry packageEntry(const Found& found) {
    const auto& package = found.package;
    Entry entry;
    entry.file = "/var/lib/dpkg/info/" + package.name;
    // dpkg adds the architecture to the file list's name where builds for several can be installed
    // side by side: libc6:amd64.list, but bash.list.
    if (package.multiArchSame && !package.architecture.empty())
        entry.file += ":" + package.architecture;
    entry.file += ".list";
    entry.name = package.name;
    entry.description = package.summary;
    entry.kind = found.kind;
    // Without a source name the package's own name is the source. Packages built from one source
    // at the same version get the same tag.
    auto source = package.source.empty() ? package.name : package.source;
    entry.version = upstreamVersion(package.version);
    entry.tag = nameAndVersionTag(source, entry.version);
    entry.id = package.name;
    entry.type = found.type;
    entry.current = package.version;
    entry.prior = found.prior;
    return entry;
}

std::optional<std::vector<Entry>> packageEntries(const Root& root, std::size_t max,
                                                 Messages& messages) {
    auto database = readStatus(root, max, messages);
    if (!database)
        return std::nullopt;

    auto found = wantedPackages(*database);
    // Compared by name alone, so an essential package already found is not added again, not even
    // for another architecture.
    std::set<std::string> named;
    for (auto& item : found)
        named.insert(item.package.name);
    // Has to come before the subtraction, which would otherwise wrap round to a huge number.
    if (found.size() > max)
        found.resize(max);
    std::size_t room = max - found.size();
    if (database->essentialCount > room)
        messages.push_back(std::to_string(database->essentialCount) +
                           " essential packages; the first " + std::to_string(room) +
                           " by name are reported");
    for (auto& [key, package] : database->essential) {
        if (named.count(key.first) || room == 0)
            continue;
        found.push_back({package, "EP", "Debian-essential", {}});
        --room;
    }

    findPriors(root, found, messages);
    std::vector<Entry> entries;
    for (auto& item : found) {
        if (item.package.version.empty())
            messages.push_back(std::string(kStatusFile) + ": " + item.package.name +
                               " has no Version");
        entries.push_back(packageEntry(item));
    }
    return entries;
}

std::vector<Entry> collectEntries(const Root& root, Messages& messages) {
    std::vector<Entry> entries;
    if (auto release = releaseEntry(root, messages))
        entries.push_back(std::move(*release));
    // A result here, even an empty list, ends the collection: neither the kernel nor dpkg's
    // packages are added.
    if (auto family = familyEntries(root, kMaxBlocks - entries.size(), messages)) {
        entries.insert(entries.end(), family->begin(), family->end());
        distinctIds(entries);
        return entries;
    }
    if (auto kernel = kernelEntry(root, messages))
        entries.push_back(std::move(*kernel));
    auto packages = packageEntries(root, kMaxBlocks - entries.size(), messages);
    // No value means that the database could not be opened; one that opened but held nothing of
    // interest gives an empty list and does not bring in libcEntry.
    if (!packages) {
        if (auto libc = libcEntry(root, messages))
            entries.push_back(std::move(*libc));
    } else {
        for (auto& entry : *packages)
            entries.push_back(std::move(entry));
    }
    distinctIds(entries);
    return entries;
}

} // namespace syslevel
