// The components of rpm and pacman systems, for the report: the kernel's
// package, the packages users look for and the family's base set.
#pragma once

#include "component_kinds.h"
#include "root.h"
#include "syslevel.h"
#include "version_order.h"

#include <optional>
#include <string>
#include <vector>

namespace syslevel {

// One component with the full facts behind its report block.
struct FamilyComponent {
    Entry entry;
    std::string package, arch, source, description;
    std::string version;   // full installed version, [epoch:]version-release
    std::string upstream;  // without epoch and release
    std::string prior;     // full prior version; empty when none is recorded
    std::string priorDate; // when the log recorded that change
};

struct FamilyReport {
    Family family;
    std::vector<FamilyComponent> components;  // the kernel first, when there is one
    std::vector<FamilyComponent> others = {}; // every other installed package, when asked for
};

// Of every installed package, for a snapshot, at most this many.
inline constexpr std::size_t kMaxFamilyPackages = 100000;

// The family of the system below root when it is not Debian's: an rpm
// database (any backend) or a pacman database; nothing otherwise.
std::optional<Family> otherFamily(const Root& root);

// The components of an rpm or pacman system, at most max; nothing when root
// holds neither database or its database cannot be read (a message says
// why: a backend other than sqlite is not read).
// With withOthers, every other installed package too.
std::optional<FamilyReport> familyComponents(const Root& root, std::size_t max,
                                             std::vector<std::string>& messages,
                                             bool withOthers = false);

// The running kernel's release ("6.6.13-200.fc39.x86_64"); empty below a root.
std::string runningKernelRelease(const Root& root);

// Shared by both families: a package block's entry.
Entry familyPackageEntry(const FamilyComponent& component, std::string_view file, const char* type,
                         const char* kind);

// The kernel's block: its levels are its package's versions.
Entry familyKernelEntry(const FamilyComponent& component, std::string_view file,
                        std::string_view description);

std::optional<FamilyReport> rpmComponents(const Root& root, std::size_t max,
                                          std::vector<std::string>& messages, bool withOthers);
std::optional<FamilyReport> pacmanComponents(const Root& root, std::size_t max,
                                             std::vector<std::string>& messages, bool withOthers);

// What a component of the kind is called on the name line.
inline constexpr const char* kBaseSetKind = kinds::kBaseSet.kind;
inline constexpr const char* kReleaseKind = kinds::kReleasePackage.kind;

} // namespace syslevel
