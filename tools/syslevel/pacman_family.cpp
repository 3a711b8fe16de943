// The components of a pacman system: the kernel package, filesystem (it
// owns os-release), glibc, systemd, the X server and Xwayland, Qt, then the
// base set: what the installed base package depends on, and HoldPkg.
#include "component_kinds.h"
#include "families.h"
#include "package_system.h"
#include "pacman.h"
#include "text.h"
#include "version_order.h"

#include <map>
#include <set>

namespace syslevel {
namespace {

// Builds the component report of a pacman system from its local database and adds prior levels
// from pacman.log. pacmanComponents first gathers the names to look up, reads those packages in
// two passes, then appends components in a fixed order: kernel, the kWanted table, the base set
// and, on request, the other installed packages. The component list, shapes and the wishes given
// to priors are matched by index alone, so they must stay in the same order until the entries are
// made. pacmanBlocks passes the result to familyBlocks.
struct Wanted {
    const char* package;
    const char* type;
    const char* kind;
};
constexpr Wanted kWanted[] = {
    {"filesystem", kinds::kReleasePackage.type, kinds::kReleasePackage.kind},
    {"glibc", kinds::kCLibrary.type, kinds::kCLibrary.kind},
    {"systemd", kinds::kInitSystem.type, kinds::kInitSystem.kind},
    {"xorg-server", kinds::kWindowing.type, kinds::kWindowing.kind},
    {"xorg-xwayland", kinds::kWindowing.type, kinds::kWindowing.kind},
    {"qt6-base", kinds::kToolkit.type, kinds::kToolkit.kind},
};
constexpr const char* kModules = "/usr/lib/modules";
constexpr std::size_t kMaxKernels = 16;

// Each kernel package names itself in /usr/lib/modules/RELEASE/pkgbase:
// package name to its release.
std::map<std::string, std::string> kernelPackages(const Root& root) {
    std::vector<std::string> releases;
    root.forEachName(kModules, [&](std::string_view release) {
        // The names are collected first and the pkgbase files read afterwards; folders past the
        // sixteenth accepted one are ignored.
        if (releases.size() < kMaxKernels && release.size() < 256)
            releases.emplace_back(release);
    });
    std::map<std::string, std::string> packages;
    for (auto& release : releases) {
        auto text = root.read(std::string(kModules) + "/" + release + "/pkgbase", 256);
        std::string_view rest = text.text;
        auto name = trim(nextLine(rest));
        // A folder whose pkgbase gives no name on its first line is left out. If two releases name
        // the same package, the one listed later replaces the earlier.
        if (!name.empty())
            packages[std::string(name)] = release;
    }
    return packages;
}

// HoldPkg in /etc/pacman.conf, else pacman's own default.
std::vector<std::string> heldPackages(const Root& root) {
    auto conf = root.read("/etc/pacman.conf", 1 << 16);
    std::string_view rest = conf.text;
    while (!rest.empty()) {
        auto line = trim(nextLine(rest));
        // A commented "#HoldPkg" line does not match, so the default below still applies.
        if (!line.starts_with("HoldPkg"))
            continue;
        auto equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        auto values = line.substr(equals + 1);
        std::vector<std::string> names;
        for (auto name = nextWord(values); !name.empty() && names.size() < 32;
             name = nextWord(values))
            names.emplace_back(name);
        // Returned even when empty: "HoldPkg =" with no values means no held packages, not the
        // default.
        return names;
    }
    return {"pacman", "glibc"};
}

// Fills what the desc file knows; prior, priorDate and entry follow once the log is read. For
// "1:2.40-3", version keeps the whole text and upstream becomes "2.40".
FamilyComponent component(const PacmanPackage& package) {
    FamilyComponent c;
    c.package = package.name;
    c.arch = package.arch;
    c.source = package.base;
    c.description = package.description;
    c.version = package.version;
    c.upstream = upstreamVersion(package.version);
    return c;
}

std::string descFile(const PacmanPackage& package) {
    return std::string(kPacmanLocal) + "/" + package.folder + "/desc";
}

} // namespace

std::optional<FamilyReport> pacmanComponents(const Root& root, std::size_t max,
                                             std::vector<std::string>& messages, bool withOthers) {
    auto kernels = kernelPackages(root);
    // "base" is looked up for its dependencies. It does not join the base set itself unless
    // HoldPkg or a dependency names it.
    std::set<std::string> names{"base"};
    for (auto& wanted : kWanted)
        names.insert(wanted.package);
    for (auto& [name, release] : kernels)
        names.insert(name);
    auto held = heldPackages(root);
    names.insert(held.begin(), held.end());
    auto first = readPacmanPackages(root, names);
    std::map<std::string, PacmanPackage> installed;
    for (auto& p : first.packages)
        installed[p.name] = p;
    // The base set: base's dependencies, read in a second look.
    std::set<std::string> base(held.begin(), held.end());
    if (auto it = installed.find("base"); it != installed.end())
        base.insert(it->second.depends.begin(), it->second.depends.end());
    // Only names not found in the first pass are looked up again; those still without an installed
    // package drop out of the report.
    std::set<std::string> more;
    for (auto& name : base)
        if (!installed.count(name))
            more.insert(name);
    auto second = readPacmanPackages(root, more);
    for (auto& p : second.packages)
        installed[p.name] = p;
    for (auto* problems : {&first.problems, &second.problems})
        for (auto& problem : *problems)
            messages.push_back(problem);
    if (installed.empty()) {
        messages.push_back(std::string(kPacmanLocal) + ": no package of the base set installed");
        return std::nullopt;
    }

    FamilyReport report{Family::Pacman, {}};
    std::vector<std::tuple<std::string, const char*, const char*>> shapes; // file, type, kind
    std::set<std::string> named;
    auto add = [&](const PacmanPackage& p, const char* type, const char* kind) {
        // The size check comes first, so a package refused for lack of room is not marked as named
        // and can still appear among the others. The first call for a name wins: glibc, also held
        // by default, is reported once, as the C library.
        if (report.components.size() >= max || !named.insert(p.name).second)
            return;
        report.components.push_back(component(p));
        shapes.emplace_back(descFile(p), type, kind);
    };
    // The running kernel's package, or below a root the newest.
    auto running = runningKernelRelease(root);
    const PacmanPackage* kernel = nullptr;
    for (auto& [name, modules] : kernels) {
        auto it = installed.find(name);
        if (it == installed.end())
            continue;
        bool isRunning = !running.empty() && modules == running;
        // The first installed kernel by name is the starting choice, and a release equal to the
        // running one overrides it and ends the search. With no running release the higher version
        // wins: linux 6.9.1-1 stays ahead of linux-lts 6.6.30-1. If a release is running but no
        // package matches it, the first choice stays.
        if (!kernel || isRunning ||
            (running.empty() && comparePacmanVersions(it->second.version, kernel->version) > 0)) {
            kernel = &it->second;
        }
        if (isRunning)
            break;
    }
    // The kernel must be added before anything else, because the entry loop recognizes it by index
    // 0.
    if (kernel)
        add(*kernel, kinds::kKernel.type, kinds::kKernel.kind);
    for (auto& wanted : kWanted)
        if (auto it = installed.find(wanted.package); it != installed.end())
            add(it->second, wanted.type, wanted.kind);
    // The comparison keeps the unsigned subtraction from wrapping. With max 40 and 7 components
    // added, room is 33, so 50 remaining base packages produce the message.
    std::size_t room = max > report.components.size() ? max - report.components.size() : 0;
    std::size_t baseCount = 0;
    for (auto& name : base)
        baseCount += installed.count(name) && !named.count(name);
    if (baseCount > room)
        messages.push_back(std::to_string(baseCount) + " base-set packages; the first " +
                           std::to_string(room) + " by name are reported");
    for (auto& name : base)
        if (auto it = installed.find(name); it != installed.end())
            add(it->second, kinds::kBaseSet.type, kinds::kBaseSet.kind);

    // Marks where the main components end. The others go behind them in the same list, so one pass
    // handles priors and entries for both, and max does not limit them.
    auto reported = report.components.size();
    if (withOthers) {
        // The kernel's package stays in the list beside its block.
        auto onReport = named;
        if (kernel)
            onReport.erase(kernel->name);
        auto others = readOtherPacmanPackages(root, onReport, kMaxFamilyPackages);
        for (auto& p : others.packages) {
            report.components.push_back(component(p));
            shapes.emplace_back(descFile(p), "", "");
        }
        for (auto& problem : others.problems)
            messages.push_back(problem);
    }

    // The wishes must be registered in component order and before the log is read, since prior(i)
    // and dateOf(i) are asked by component index. A missing log does not stop the report.
    PriorLevels priors;
    for (auto& c : report.components)
        priors.want(c.package, c.arch, c.version);
    readPacmanLog(root, priors, messages);
    for (std::size_t i = 0; i < report.components.size(); ++i) {
        auto& c = report.components[i];
        // Set before the entry is made, because the entry functions are given c.
        c.prior = priors.prior(i);
        c.priorDate = priors.dateOf(i);
        auto& [file, type, kind] = shapes[i];
        if (kernel && i == 0)
            c.entry = familyKernelEntry(c, file, c.package);
        else
            c.entry = familyPackageEntry(c, file, type, kind);
    }
    // The tail must be moved out before the resize, which would otherwise destroy the other
    // packages.
    report.others.assign(std::make_move_iterator(report.components.begin() + reported),
                         std::make_move_iterator(report.components.end()));
    report.components.resize(reported);
    return report;
}

static SystemBlocks pacmanBlocks(const Root& root, std::size_t max, const Session&,
                                 Messages& messages, std::vector<Entry>* others) {
    // Other packages are read only when the caller supplies a list for them.
    return familyBlocks(root, pacmanComponents(root, max, messages, others != nullptr), max,
                        messages, others);
}

// The pacman backend: the local database and pacman.log.
const PackageSystem kPacmanSystem{Family::Pacman, hasPacmanDatabase, pacmanBlocks,
                                  pacmanLoggedChanges};

} // namespace syslevel
