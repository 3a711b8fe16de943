// The rotations of a log as logrotate leaves them beside it: NAME.1,
// NAME.2.gz, ... and dated ones, NAME-YYYYMMDD[.gz].
#pragma once

#include "root.h"

#include <string>
#include <string_view>
#include <vector>

namespace syslevel {

// At most this many rotations of one log are read, the newest ones.
inline constexpr std::size_t kMaxRotations = 100;

// The log and its rotations below folder, newest first: the log itself,
// the numbered ones by number, then the dated ones, newest date first.
std::vector<std::string> logAndRotations(const Root& root, std::string_view folder,
                                         std::string_view name);

} // namespace syslevel
