// What is installed on the reported system, as report entries: the release,
// the kernel, the C library, the init system, the windowing system, the
// toolkit and the essential packages.
#pragma once

#include "root.h"
#include "syslevel.h"

#include <optional>
#include <string>
#include <vector>

namespace syslevel {

// The reader's table holds 33 components.
inline constexpr std::size_t kMaxBlocks = 33;

using Messages = std::vector<std::string>;

std::optional<Entry> releaseEntry(const Root& root, Messages& messages);
std::optional<Entry> kernelEntry(const Root& root, Messages& messages);
std::optional<Entry> libcEntry(const Root& root, Messages& messages);

// The packages users look for (C library, init system, windowing system,
// toolkit) where installed, then the essential packages by name, at most
// max in all. Missing when the system has no readable dpkg status database.
std::optional<std::vector<Entry>> packageEntries(const Root& root, std::size_t max,
                                                 Messages& messages);

// All entries of the report, at most kMaxBlocks, the release and kernel
// first, with distinct ids.
std::vector<Entry> collectEntries(const Root& root, Messages& messages);

// Orders versions by their digit runs as numbers and the rest byte by byte:
// "6.1.0-9" < "6.1.0-18".
int compareVersions(std::string_view a, std::string_view b);

// A tab tag of a name and a version: both when they fit, else the name.
std::string nameAndVersionTag(std::string_view name, std::string_view version);

} // namespace syslevel
