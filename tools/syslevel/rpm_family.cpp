// The components of an rpm system: the running kernel's kernel-core, the
// system-release provider, glibc, systemd, the X server and Xwayland, Qt's
// widgets, then the base set and what dnf protects.
#include "component_kinds.h"
#include "families.h"
#include "package_system.h"
#include "rpm_history.h"
#include "rpmdb.h"
#include "text.h"
#include "version_order.h"

#include <algorithm>
#include <set>

namespace syslevel {
namespace {

// A package to look up by name, with the type and kind its component is given when it is
// installed.
struct Wanted {
    const char* package;
    const char* type;
    const char* kind;
};
// Fedora's and openSUSE's names; the first of a type found is taken where
// both name the same thing.
constexpr Wanted kWanted[] = {
    {"glibc", kinds::kCLibrary.type, kinds::kCLibrary.kind},
    {"systemd", kinds::kInitSystem.type, kinds::kInitSystem.kind},
    {"xorg-x11-server-Xorg", kinds::kWindowing.type, kinds::kWindowing.kind},
    {"xorg-x11-server", kinds::kWindowing.type, kinds::kWindowing.kind},
    {"xorg-x11-server-Xwayland", kinds::kWindowing.type, kinds::kWindowing.kind},
    {"xwayland", kinds::kWindowing.type, kinds::kWindowing.kind},
    {"qt6-qtbase-gui", kinds::kToolkit.type, kinds::kToolkit.kind},
    {"libQt6Widgets6", kinds::kToolkit.type, kinds::kToolkit.kind},
};
// These are merged with the protected names before the lookup, so their order here has no effect
// on the report.
constexpr const char* kBaseSet[] = {"filesystem",   "setup",     "basesystem", "bash",
                                    "coreutils",    "rpm",       "dnf",        "zypper",
                                    "shadow-utils", "util-linux"};
constexpr const char* kProtected = "/etc/dnf/protected.d";
constexpr std::size_t kMaxProtected = 64;

// "glibc-2.38-16.fc39.src.rpm" gives "glibc".
std::string sourceName(std::string_view sourceRpm) {
    // Version and release hold no hyphen, so the name ends at the second hyphen from the right,
    // however many it has itself: "xorg-x11-server-1.20.14-28.fc39.src.rpm" gives
    // "xorg-x11-server".
    if (!sourceRpm.ends_with(".src.rpm"))
        return {};
    sourceRpm.remove_suffix(8);
    auto release = sourceRpm.rfind('-');
    // With a hyphen at position 0, release - 1 below would wrap round and search the whole text
    // again.
    if (release == std::string_view::npos || release == 0)
        return {};
    auto version = sourceRpm.rfind('-', release - 1);
    return version == std::string_view::npos ? std::string()
                                             : std::string(sourceRpm.substr(0, version));
}

FamilyComponent component(const RpmPackage& package) {
    FamilyComponent c;
    c.package = package.name;
    c.arch = package.arch;
    c.source = sourceName(package.sourceRpm);
    c.description = package.summary;
    // This text is also what findPriors looks for in the logs and what tells packages on the
    // report from the others, so all components must get their version here.
    c.version = package.epoch && *package.epoch ? package.evr() : withoutZeroEpoch(package.evr());
    c.upstream = package.version;
    return c;
}

// Of a name installed for several architectures, the system's own; of
// several versions (a transaction cut short leaves two), the newest.
const RpmPackage* pick(const std::vector<RpmPackage>& packages, const std::string& arch) {
    // Null when there are no packages. Otherwise the result points into the vector, which the
    // caller must keep alive while using it.
    const RpmPackage* best = nullptr;
    auto own = [&](const RpmPackage& p) { return p.arch == arch || p.arch == "noarch"; };
    for (auto& p : packages) {
        // Architecture counts before version: on x86_64, an x86_64 package at 2.38-16 wins over an
        // i686 one at 2.38-17. Versions are compared only between two of equal standing, and a tie
        // keeps the first.
        bool better = !best || (own(p) && !own(*best)) ||
                      (own(p) == own(*best) && sortOrder(Family::Rpm, p.evr(), best->evr()) > 0);
        if (better)
            best = &p;
    }
    return best;
}

// The names in /etc/dnf/protected.d/*.conf, one a line, "#" comments.
std::vector<std::string> protectedNames(const Root& root) {
    // The set merges a name that several files protect and returns the names sorted.
    std::set<std::string> names;
    std::vector<std::string> files;
    root.forEachName(kProtected, [&](std::string_view name) {
        if (name.ends_with(".conf") && files.size() < kMaxProtected)
            files.emplace_back(name);
    });
    std::sort(files.begin(), files.end());
    for (auto& file : files) {
        auto text = root.read(std::string(kProtected) + "/" + file, 1 << 16);
        std::string_view rest = text.text;
        // The limit holds for all files together, so later files add nothing once it is reached.
        while (!rest.empty() && names.size() < kMaxProtected) {
            auto line = trim(nextLine(rest));
            if (!line.empty() && line.front() != '#')
                names.emplace(line.substr(0, 256));
        }
    }
    return {names.begin(), names.end()};
}

// The release the kernel of a package reports: Fedora's
// "6.6.13-200.fc39.x86_64", openSUSE's kernel-default 6.7.2-1.1 gives
// "6.7.2-1-default".
std::string kernelRelease(const RpmPackage& kernel) {
    // A plain "kernel" lacks the hyphen and takes the last form. Here "kernel-default" leaves the
    // flavour "default", and release "1.1" is cut at its first dot to "1".
    if (kernel.name.starts_with("kernel-") && kernel.name != "kernel-core") {
        auto flavour = kernel.name.substr(7);
        return kernel.version + "-" + kernel.release.substr(0, kernel.release.find('.')) + "-" +
               flavour;
    }
    return kernel.version + "-" + kernel.release + "." + kernel.arch;
}

// kernel-core packages, the running one (or below a root the newest)
// current and the newest one below it prior.
std::optional<FamilyComponent> kernelComponent(const Root& root, RpmDatabase& db) {
    // The first of the three names that is installed is taken alone; packages of the other names
    // are not mixed in.
    auto kernels = db.named("kernel-core");
    if (kernels.empty())
        kernels = db.named("kernel-default"); // openSUSE
    if (kernels.empty())
        kernels = db.named("kernel");
    if (kernels.empty())
        return std::nullopt;
    auto older = [](const RpmPackage& a, const RpmPackage& b) {
        return sortOrder(Family::Rpm, a.evr(), b.evr()) < 0;
    };
    // Both steps below need this ascending order: back() is the newest, and the search for the
    // prior level relies on it too.
    std::sort(kernels.begin(), kernels.end(), older);
    auto running = runningKernelRelease(root);
    // The newest stays current when no installed package matches the running release.
    const RpmPackage* current = &kernels.back();
    for (auto& k : kernels)
        if (running == kernelRelease(k))
            current = &k;
    auto c = component(*current);
    // The last match wins, which is the newest below current: with 6.5.6, 6.6.11 and 6.6.13
    // installed and 6.6.13 current, prior is 6.6.11. When the oldest is current, prior stays
    // unset.
    for (auto& k : kernels)
        if (older(k, *current))
            c.prior = component(k).version;
    return c;
}

// The prior levels from the logs; kernels lie side by side, so theirs is
// the one installed below, found already.
void findPriors(const Root& root, std::vector<FamilyComponent>& components, bool kernelFirst,
                std::vector<std::string>& messages) {
    // Results are fetched by index below, so each component must be asked for here in list order,
    // the kernel included, although its own result is not used.
    PriorLevels priors;
    for (auto& c : components)
        priors.want(c.package, c.arch, c.version);
    // Further logs are read only while some component is unsettled or dnf's history could not be
    // used.
    if (!readDnfHistory(root, priors, messages) || !priors.allSettled())
        readDnfRpmLogs(root, priors, messages);
    if (!priors.allSettled())
        readZyppHistory(root, priors, messages);
    for (std::size_t i = kernelFirst ? 1 : 0; i < components.size(); ++i) {
        components[i].prior = priors.prior(i);
        components[i].priorDate = priors.dateOf(i);
    }
}

} // namespace

// Collects the components in order of importance: kernel, release package, the wanted ones, then
// the base set, until max is reached. With withOthers the remaining packages are appended to the
// same list, so one pass over the logs finds the prior levels of all of them, and are split off at
// the end.
std::optional<FamilyReport> rpmComponents(const Root& root, std::size_t max,
                                          std::vector<std::string>& messages, bool withOthers) {
    auto file = findRpmDatabase(root);
    std::string error;
    auto db = RpmDatabase::open(root, file, error);
    if (!db) {
        messages.push_back(file.path + ": " + error);
        return std::nullopt;
    }
    FamilyReport report{Family::Rpm, {}};
    std::set<std::string> named;
    std::vector<std::pair<const char*, const char*>> shapes; // type, kind of each component
    // A component is dropped when the report is full or its package is already on it. shapes grows
    // in step with the components, so one index serves both.
    auto add = [&](FamilyComponent c, const char* type, const char* kind) {
        if (report.components.size() >= max || !named.insert(c.package).second)
            return;
        report.components.push_back(std::move(c));
        shapes.emplace_back(type, kind);
    };

    // The kernel must be added first: findPriors and the loop that makes the entries take index 0
    // for it.
    auto kernel = kernelComponent(root, *db);
    if (auto why = rpmVersionOrderError(); kernel && !why.empty())
        messages.push_back(why + "; kernels ordered by their digit runs");
    // The kernel's architecture stands for the system's own when a package is installed for
    // several.
    std::string arch = kernel ? kernel->arch : "x86_64";
    if (kernel)
        add(*kernel, kinds::kKernel.type, kinds::kKernel.kind);
    auto releases = db->providing("system-release");
    if (auto* p = pick(releases, arch))
        add(component(*p), kinds::kReleasePackage.type, kinds::kReleasePackage.kind);
    std::set<std::string> typesFound;
    for (auto& wanted : kWanted) {
        // One package is enough for a type, so libQt6Widgets6 is not looked up once qt6-qtbase-gui
        // is found. Windowing is excepted, since the X server and Xwayland can both be installed
        // and are separate components.
        bool sameKind = std::string_view(wanted.type) != kinds::kWindowing.type &&
                        typesFound.count(wanted.type);
        if (sameKind)
            continue;
        auto found = db->named(wanted.package);
        if (auto* p = pick(found, arch)) {
            add(component(*p), wanted.type, wanted.kind);
            typesFound.insert(wanted.type);
        }
    }
    std::set<std::string> base(std::begin(kBaseSet), std::end(kBaseSet));
    for (auto& name : protectedNames(root))
        base.insert(name);
    // The sizes are unsigned, so the test keeps the difference from wrapping round.
    std::size_t baseCount = 0,
                room = max > report.components.size() ? max - report.components.size() : 0;
    std::vector<FamilyComponent> baseSet;
    for (auto& name : base) {
        auto found = db->named(name);
        // A protected name may be on the report already, as systemd can be; counting it again
        // would make the message below wrong.
        if (auto* p = pick(found, arch); p && !named.count(p->name)) {
            ++baseCount;
            baseSet.push_back(component(*p));
        }
    }
    if (baseCount > room)
        messages.push_back(std::to_string(baseCount) + " base-set packages; the first " +
                           std::to_string(room) + " by name are reported");
    // The set was walked in name order, so what add drops for lack of room is the end of the
    // alphabet.
    for (auto& c : baseSet)
        add(std::move(c), kinds::kBaseSet.type, kinds::kBaseSet.kind);
    // Marks where the report ends and the others begin; the code below relies on nothing being
    // inserted before it.
    auto reported = report.components.size();
    if (withOthers) {
        // The kernel's packages stay in the list beside its block, as every
        // kernel package lies beside the others.
        std::set<std::pair<std::string, std::string>> onReport;
        for (std::size_t i = kernel ? 1 : 0; i < report.components.size(); ++i)
            onReport.emplace(report.components[i].package, report.components[i].version);
        for (auto& p : db->all(kMaxFamilyPackages)) {
            auto c = component(p);
            // Name and version must both match, so a second version of a reported package is still
            // listed.
            if (!onReport.count({c.package, c.version}))
                report.components.push_back(std::move(c));
        }
    }
    for (auto& problem : db->problems)
        messages.push_back(problem);

    // This comes before the entries are made, so that each component already carries its prior
    // level then.
    findPriors(root, report.components, kernel.has_value(), messages);
    for (std::size_t i = 0; i < report.components.size(); ++i) {
        auto& c = report.components[i];
        if (kernel && i == 0)
            c.entry = familyKernelEntry(c, file.path, c.package);
        else if (i < reported)
            c.entry = familyPackageEntry(c, file.path, shapes[i].first, shapes[i].second);
        else
            c.entry = familyPackageEntry(c, file.path, "", "");
    }
    // The others are moved out first, because the resize below destroys what lies behind the
    // reported components.
    report.others.assign(std::make_move_iterator(report.components.begin() + reported),
                         std::make_move_iterator(report.components.end()));
    report.components.resize(reported);
    return report;
}

// Only looks for a database and does not open it, so a damaged one still selects this backend and
// is reported by rpmComponents.
static bool holdsRpmDatabase(const Root& root) {
    return findRpmDatabase(root).backend != RpmBackend::None;
}

// The full package list is built only when the caller passes others to receive it.
static SystemBlocks rpmBlocks(const Root& root, std::size_t max, const Session&, Messages& messages,
                              std::vector<Entry>* others) {
    return familyBlocks(root, rpmComponents(root, max, messages, others != nullptr), max, messages,
                        others);
}

// The rpm backend: rpmdb.sqlite, dnf's history or dnf.rpm.log, zypper's history.
const PackageSystem kRpmSystem{Family::Rpm, holdsRpmDatabase, rpmBlocks, rpmLoggedChanges};

} // namespace syslevel
