/*
 * Finds which package system a root holds and turns an rpm or pacman report into the blocks to
 * show. The reader is picked by family in familyComponents; familyBlocks then takes the report,
 * puts a kernel in front if the packages gave none, and moves the entries out. The two builders at
 * the end map the facts of a FamilyComponent to an Entry. Without a report, familyBlocks can still
 * yield a kernel alone.
 */
#include "families.h"
#include "component_kinds.h"
#include "package_system.h"
#include "sources.h"
#include "version_order.h"

#include <map>
#include <sys/utsname.h>

namespace syslevel {

std::optional<Family> otherFamily(const Root& root) {
    // The order decides when a root holds both databases: rpm wins.
    for (auto* system : {&kRpmSystem, &kPacmanSystem})
        if (system->holds(root))
            return system->family;
    return std::nullopt;
}

const PackageSystem* heldPackageSystem(const Root& root) {
    // Here dpkg is asked first, so a root with both a dpkg and an rpm database counts as dpkg's,
    // although otherFamily would call it rpm.
    for (auto* system : {&kDpkgSystem, &kRpmSystem, &kPacmanSystem})
        if (system->holds(root))
            return system;
    return nullptr;
}

std::optional<FamilyReport> familyComponents(const Root& root, std::size_t max,
                                             std::vector<std::string>& messages, bool withOthers) {
    auto family = otherFamily(root);
    if (!family)
        return std::nullopt;
    auto report = *family == Family::Rpm ? rpmComponents(root, max, messages, withOthers)
                                         : pacmanComponents(root, max, messages, withOthers);
    return report;
}

SystemBlocks familyBlocks(const Root& root, std::optional<FamilyReport> report, std::size_t max,
                          Messages& messages, std::vector<Entry>* others) {
    SystemBlocks found;
    auto& entries = found.entries;
    // Looking at the first component is enough, since a report puts its kernel there.
    bool haveKernel = report && !report->components.empty() &&
                      report->components[0].entry.type == kinds::kKernel.type;
    if (!haveKernel)
        if (auto kernel = kernelEntry(root, messages))
            entries.push_back(std::move(*kernel));
    if (!report)
        return found;
    found.packagesRead = true;
    // A kernel added above counts toward max: with max 10, at most 9 components follow it. The
    // others below are not held to max.
    for (auto& component : report->components)
        if (entries.size() < max)
            entries.push_back(std::move(component.entry));
    if (others)
        for (auto& component : report->others)
            others->push_back(std::move(component.entry));
    return found;
}

std::string runningKernelRelease(const Root& root) {
    utsname names;
    // The answer of uname describes the machine this runs on, so it would be wrong for a system
    // below another root.
    if (!root.isRunningSystem() || uname(&names) != 0)
        return {};
    return names.release;
}

Entry familyPackageEntry(const FamilyComponent& component, std::string_view file, const char* type,
                         const char* kind) {
    Entry entry;
    entry.package = component.package;
    entry.architecture = component.arch;
    entry.source = component.source;
    entry.upstream = component.upstream;
    // A first install has a date but no prior version: priorDate then stays empty while since
    // keeps the date.
    entry.priorDate = component.prior.empty() ? std::string() : component.priorDate;
    entry.since = component.priorDate; // also when the log records an install
    entry.file = file;
    entry.name = component.package;
    entry.description = component.description;
    entry.kind = kind;
    entry.version = component.upstream;
    entry.tag = nameAndVersionTag(component.package, component.upstream);
    entry.note = sourceNote(component.package, component.source);
    entry.id = component.package;
    entry.type = type;
    // The full version goes here and the upstream part into version above: "1:2.3-4" against
    // "2.3".
    entry.current = component.version;
    entry.prior = component.prior;
    return entry;
}

Entry familyKernelEntry(const FamilyComponent& component, std::string_view file,
                        std::string_view description) {
    // Named "Linux" as on every system, so that a snapshot's kernel is the
    // same component whatever package brought it; the package is the
    // description, its source package the source.
    Entry entry;
    entry.category = Category::Kernel;
    entry.package = "Linux";
    entry.architecture = component.arch;
    entry.source = component.source;
    entry.upstream = component.upstream;
    entry.priorDate = component.prior.empty() ? std::string() : component.priorDate;
    entry.file = file;
    entry.name = "Linux";
    entry.description = description;
    entry.kind = kinds::kKernel.kind;
    entry.tag = withoutEpoch(component.version);
    entry.version = component.upstream;
    // The same id and type as kernelEntry gives, so both ways of finding the kernel lead to one
    // component.
    entry.id = "linux";
    entry.type = kinds::kKernel.type;
    entry.current = component.version;
    entry.prior = component.prior;
    entry.focusOnAbi = true;
    return entry;
}

} // namespace syslevel
