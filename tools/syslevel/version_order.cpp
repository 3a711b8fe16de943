// Debian's version ordering, through dpkg's own library.
#include "syslevel.h"

#define LIBDPKG_VOLATILE_API 1
extern "C" {
#include <dpkg/dpkg-db.h>
#include <dpkg/error.h>
#include <dpkg/version.h>
}

namespace syslevel {

static std::optional<dpkg_version> parsed(const std::string& text) {
    dpkg_version version;
    dpkg_error error = DPKG_ERROR_INIT;
    int result = parseversion(&version, text.c_str(), &error);
    // A warning (say, a letter where a digit should start) still orders.
    bool usable = result == 0 || error.type == DPKG_MSG_WARN;
    dpkg_error_destroy(&error);
    return usable ? std::optional(version) : std::nullopt;
}

std::optional<int> compareDebianVersions(std::string_view a, std::string_view b) {
    std::string textA(a), textB(b);
    if (textA.find('\0') != std::string::npos || textB.find('\0') != std::string::npos)
        return std::nullopt;
    auto versionA = parsed(textA), versionB = parsed(textB);
    if (!versionA || !versionB)
        return std::nullopt;
    int order = dpkg_version_compare(&*versionA, &*versionB);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

} // namespace syslevel
