// What is installed on the reported system, as report entries: the release,
// the kernel, the C library (without dpkg) and the essential packages.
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

// Essential installed packages sorted by name, at most max of them. Missing
// when the system has no readable dpkg status database.
std::optional<std::vector<Entry>> packageEntries(const Root& root, std::size_t max,
                                                 Messages& messages);

// All entries of the report, at most kMaxBlocks, the release and kernel first.
std::vector<Entry> collectEntries(const Root& root, Messages& messages);

// Orders versions by their digit runs as numbers and the rest byte by byte:
// "6.1.0-9" < "6.1.0-18".
int compareVersions(std::string_view a, std::string_view b);

} // namespace syslevel
