#include "component_kinds.h"
#include "package_system.h"
#include "rotations.h"
#include "sources.h"
#include "text.h"

#include <algorithm>
#include <map>
#include <set>

namespace syslevel {

static constexpr const char* kStatusFile = "/var/lib/dpkg/status";

// Beside the essential set, what a desktop's About panel names: the C
// library, the init system, the windowing system, the desktop environment,
// the graphics stack and the toolkit this program's window runs on. Where
// several init systems are listed the first installed one is the system's.
struct Wanted {
    const char* package;
    const char* type;
    const char* kind;
    const char* instead; // report this package when the wanted one is installed
};
static constexpr Wanted kWanted[] = {
    {"libc6", kinds::kCLibrary.type, kinds::kCLibrary.kind, nullptr},
    {"systemd-sysv", kinds::kInitSystem.type, kinds::kInitSystem.kind, "systemd"},
    {"sysvinit-core", kinds::kInitSystem.type, kinds::kInitSystem.kind, nullptr},
    {"runit-init", kinds::kInitSystem.type, kinds::kInitSystem.kind, nullptr},
    {"openrc", kinds::kInitSystem.type, kinds::kInitSystem.kind, nullptr},
    {"xserver-xorg-core", kinds::kWindowing.type, kinds::kWindowing.kind, nullptr},
    {"xwayland", kinds::kWindowing.type, kinds::kWindowing.kind, nullptr},
    {"gnome-shell", kinds::kDesktop.type, kinds::kDesktop.kind, nullptr},
    {"plasma-workspace", kinds::kDesktop.type, kinds::kDesktop.kind, nullptr},
    {"xfce4-session", kinds::kDesktop.type, kinds::kDesktop.kind, nullptr},
    {"cinnamon", kinds::kDesktop.type, kinds::kDesktop.kind, nullptr},
    {"mate-session-manager", kinds::kDesktop.type, kinds::kDesktop.kind, nullptr},
    {"lxqt-session", kinds::kDesktop.type, kinds::kDesktop.kind, nullptr},
    {"lxsession", kinds::kDesktop.type, kinds::kDesktop.kind, nullptr},
    {"budgie-core", kinds::kDesktop.type, kinds::kDesktop.kind, nullptr},
    {"enlightenment", kinds::kDesktop.type, kinds::kDesktop.kind, nullptr},
    {"libgl1-mesa-dri", kinds::kGraphics.type, kinds::kGraphics.kind, nullptr},
    {"libqt6widgets6", kinds::kToolkit.type, kinds::kToolkit.kind, nullptr},
};

// Where a type's first package stands in kWanted: the report's order of kinds.
static std::size_t typeRank(std::string_view type) {
    for (std::size_t i = 0; i < std::size(kWanted); ++i)
        if (type == kWanted[i].type)
            return i;
    return std::size(kWanted);
}

// The names XDG_CURRENT_DESKTOP gives each desktop environment's session.
struct DesktopName {
    const char* package;
    const char* name;
};
static constexpr DesktopName kDesktopNames[] = {
    {"gnome-shell", "GNOME"},  {"plasma-workspace", "KDE"},
    {"xfce4-session", "XFCE"}, {"cinnamon", "X-Cinnamon"},
    {"cinnamon", "Cinnamon"},  {"mate-session-manager", "MATE"},
    {"lxqt-session", "LXQt"},  {"lxsession", "LXDE"},
    {"budgie-core", "Budgie"}, {"enlightenment", "Enlightenment"},
};
static constexpr std::size_t kMaxPerName = 8; // one per architecture is plenty

struct Found {
    DpkgPackage package;
    const char* type = kinds::kEssential.type;
    const char* kind = kinds::kEssential.kind;
    Prior prior;
    std::string note;
};

static bool isWanted(std::string_view name) {
    for (auto& wanted : kWanted)
        if (name == wanted.package || (wanted.instead && name == wanted.instead))
            return true;
    return name == "dpkg";
}

// What the status database holds of interest, kept within bounds: the
// first max essential packages by name and the few wanted ones.
// Of every package dpkg knows, when they are asked for, at most this many.
static constexpr std::size_t kMaxPackages = 100000;

struct Database {
    std::map<std::pair<std::string, std::string>, DpkgPackage> essential;
    std::size_t essentialCount = 0;
    std::map<std::string, std::vector<DpkgPackage>> wanted;
    std::vector<DpkgPackage>* all = nullptr; // every package in any state but not-installed
    std::size_t allCount = 0;
};

static bool known(const DpkgPackage& package) {
    return !package.state.empty() && !package.state.ends_with(" not-installed");
}

static void take(Database& database, DpkgPackage&& package, std::size_t max) {
    if (database.all && known(package) && ++database.allCount <= kMaxPackages)
        database.all->push_back(package);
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
    auto key = std::make_pair(package.name, package.architecture);
    database.essential.insert_or_assign(key, std::move(package));
    if (database.essential.size() > max)
        database.essential.erase(std::prev(database.essential.end()));
}

static std::optional<Database> readStatus(const Root& root, std::size_t max, Messages& messages,
                                          std::vector<DpkgPackage>* all) {
    auto file = root.open(kStatusFile);
    if (!file.isOpen()) {
        if (!file.missing || root.exists("/var/lib/dpkg"))
            messages.push_back(std::string(kStatusFile) + ": " + file.error);
        return std::nullopt;
    }
    LineReader reader(std::move(file));
    DpkgStatusParser parser;
    Database database;
    database.all = all;
    std::string_view line;
    while (reader.next(line))
        if (auto package = parser.line(line))
            take(database, std::move(*package), max);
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
    if (database.allCount > kMaxPackages)
        messages.push_back(std::string(kStatusFile) + ": " + std::to_string(database.allCount) +
                           " packages; the first " + std::to_string(kMaxPackages) + " are kept");
    return database;
}

// The architecture dpkg itself is built for is the system's own.
static std::string nativeArchitecture(const Database& database) {
    auto dpkg = database.wanted.find("dpkg");
    return dpkg == database.wanted.end() ? std::string() : dpkg->second.front().architecture;
}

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

// Where in the colon-separated list desktops the package's desktop stands;
// past the end when it is not named.
static std::size_t desktopRank(std::string_view package, std::string_view desktops) {
    std::size_t rank = 0;
    while (!desktops.empty()) {
        auto colon = desktops.find(':');
        auto name = desktops.substr(0, colon);
        for (auto& known : kDesktopNames)
            if (package == known.package && name == known.name)
                return rank;
        ++rank;
        desktops.remove_prefix(colon == std::string_view::npos ? desktops.size() : colon + 1);
    }
    return SIZE_MAX;
}

// The wanted packages in report order: the desktop in use before the others.
static std::vector<const Wanted*> wantedOrder(const Session& session) {
    std::vector<const Wanted*> order;
    for (auto& wanted : kWanted)
        order.push_back(&wanted);
    std::stable_sort(order.begin(), order.end(), [&](const Wanted* a, const Wanted* b) {
        bool desktops = std::string_view(a->type) == kinds::kDesktop.type &&
                        std::string_view(b->type) == kinds::kDesktop.type;
        return desktops && desktopRank(a->package, session.desktops) <
                               desktopRank(b->package, session.desktops);
    });
    return order;
}

static std::string sessionNote(const Session& session) {
    if (session.type == "x11")
        return "X11 session in use";
    if (session.type == "wayland")
        return "Wayland session in use";
    return {};
}

// The names process 1 goes by when each init system runs it.
struct InitProcess {
    const char* package; // the wanted package that installs it
    const char* process;
};
static constexpr InitProcess kInitProcesses[] = {
    {"systemd-sysv", "systemd"}, {"sysvinit-core", "init"}, {"runit-init", "runit"},
    {"openrc", "openrc-init"},   {"openrc", "init"},
};

static bool runsAs(std::string_view package, std::string_view process) {
    for (auto& init : kInitProcesses)
        if (package == init.package && process == init.process)
            return true;
    return false;
}

// On the running system the init system is the one that runs as process 1;
// where none of the installed ones does (a container), the first installed
// one is still reported, with what runs instead. Below a root, what is
// installed.
static std::vector<const Wanted*> initOrder(const std::vector<const Wanted*>& order,
                                            const Session& session) {
    auto running = order;
    std::stable_partition(running.begin(), running.end(), [&](const Wanted* wanted) {
        return runsAs(wanted->package, session.processOne);
    });
    return running;
}

static std::vector<Found> wantedPackages(const Database& database, const Session& session) {
    auto native = nativeArchitecture(database);
    std::vector<Found> found;
    bool haveInit = false;
    for (auto* wantedEntry : initOrder(wantedOrder(session), session)) {
        auto& wanted = *wantedEntry;
        bool init = std::string_view(wanted.type) == kinds::kInitSystem.type;
        if (init && haveInit)
            continue;
        auto* package = pick(database, wanted.package, native);
        if (package && wanted.instead)
            package = pick(database, wanted.instead, native);
        if (!package)
            continue;
        haveInit = haveInit || init;
        found.push_back({*package, wanted.type, wanted.kind, {}, {}});
        if (std::string_view(wanted.type) == kinds::kWindowing.type)
            found.back().note = sessionNote(session);
        if (init && !session.processOne.empty() && !runsAs(wanted.package, session.processOne))
            found.back().note = "installed, not running: process 1 is " + session.processOne;
    }
    // The report keeps the order of its kinds, whichever init system came first.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return typeRank(a.type) < typeRank(b.type);
    });
    return found;
}

// The prior level of each package: the old version of the latest upgrade
// to its installed one. The logs are read from the newest back, each from
// its start, and no further than the finder needs.
// Of all logs together at most this much is read.
static constexpr std::size_t kMaxLogBytes = std::size_t{1} << 30;

static void findPriors(const Root& root, std::vector<Found>& found, Messages& messages) {
    std::vector<Installed> installed;
    for (auto& item : found)
        installed.push_back({item.package.name, item.package.architecture, item.package.version});
    PriorFinder finder(std::move(installed));
    std::size_t budget = kMaxLogBytes;
    for (auto& path : logAndRotations(root, "/var/log", "dpkg.log")) {
        if (finder.done())
            break;
        if (budget == 0) {
            messages.push_back("/var/log/dpkg.log*: read no further than 1 GiB in all");
            break;
        }
        auto file = root.open(path);
        if (!file.isOpen()) {
            if (!file.missing)
                messages.push_back(path + ": " + file.error);
            continue;
        }
        LineReader reader(std::move(file), std::min(budget, LineReader::kMaxBytes));
        std::string_view line;
        while (reader.next(line))
            finder.line(line);
        finder.endLog();
        budget -= reader.bytesRead();
        if (!reader.error.empty())
            messages.push_back(path + ": " + reader.error);
    }
    for (std::size_t i = 0; i < found.size(); ++i)
        found[i].prior = finder.priors()[i];
}

static Entry packageEntry(const Found& found) {
    const auto& package = found.package;
    Entry entry;
    entry.file = "/var/lib/dpkg/info/" + package.name;
    if (package.multiArchSame && !package.architecture.empty())
        entry.file += ":" + package.architecture;
    entry.file += ".list";
    entry.name = package.name;
    entry.description = package.summary;
    entry.kind = found.kind;
    entry.package = package.name;
    entry.architecture = package.architecture;
    entry.source = package.source.empty() ? package.name : package.source;
    entry.version = upstreamVersion(package.version);
    entry.upstream = entry.version;
    entry.tag = nameAndVersionTag(package.name, entry.version);
    entry.id = package.name;
    entry.type = found.type;
    entry.current = package.version;
    entry.prior = found.prior.version;
    entry.priorDate = found.prior.date;
    entry.since = found.prior.since;
    entry.state = package.state;
    auto source = sourceNote(package.name, entry.source);
    entry.note =
        found.note.empty() || source.empty() ? found.note + source : found.note + ", " + source;
    return entry;
}

std::optional<std::vector<Entry>> packageEntries(const Root& root, std::size_t max,
                                                 const Session& session, Messages& messages,
                                                 std::vector<Entry>* others) {
    std::vector<DpkgPackage> all;
    auto database = readStatus(root, max, messages, others ? &all : nullptr);
    if (!database)
        return std::nullopt;

    auto found = wantedPackages(*database, session);
    std::set<std::string> named;
    for (auto& item : found)
        named.insert(item.package.name);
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
        found.push_back({package, kinds::kEssential.type, kinds::kEssential.kind, {}, {}});
        --room;
    }

    auto reported = found.size();
    std::set<std::pair<std::string, std::string>> onReport;
    for (auto& item : found)
        onReport.emplace(item.package.name, item.package.architecture);
    for (auto& package : all)
        if (!onReport.count({package.name, package.architecture}))
            found.push_back({std::move(package), "", "", {}, {}});

    findPriors(root, found, messages);
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < found.size(); ++i) {
        auto& item = found[i];
        if (i < reported && item.package.version.empty())
            messages.push_back(std::string(kStatusFile) + ": " + item.package.name +
                               " has no Version");
        (i < reported ? entries : *others).push_back(packageEntry(item));
    }
    return entries;
}

static bool holdsDpkgDatabase(const Root& root) {
    return root.exists(kStatusFile);
}

// The kernel first, then dpkg's packages after it.
static SystemBlocks dpkgBlocks(const Root& root, std::size_t max, const Session& session,
                               Messages& messages, std::vector<Entry>* others) {
    SystemBlocks found;
    if (auto kernel = kernelEntry(root, messages))
        found.entries.push_back(std::move(*kernel));
    auto room = max > found.entries.size() ? max - found.entries.size() : 0;
    auto packages = packageEntries(root, room, session, messages, others);
    if (!packages)
        return found;
    found.packagesRead = true;
    for (auto& entry : *packages)
        found.entries.push_back(std::move(entry));
    return found;
}

// The dpkg backend: the status database and dpkg.log with its rotations.
const PackageSystem kDpkgSystem{Family::Deb, holdsDpkgDatabase, dpkgBlocks, dpkgLoggedChanges};

} // namespace syslevel
