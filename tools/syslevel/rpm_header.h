// An rpm package header as the rpm database stores it: an index of tags
// and a data store. Every count, offset and size is checked against the
// blob, so any bytes can be handed in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace syslevel {

struct RpmPackage {
    std::string name, version, release, arch, summary, sourceRpm;
    std::optional<std::uint32_t> epoch;
    std::optional<std::uint32_t> installTime;
    std::vector<std::string> provides; // at most kMaxProvides

    // "[epoch:]version-release", as rpm compares it.
    std::string evr() const;
};

inline constexpr std::size_t kMaxProvides = 256;

// The package in a header blob; error says what is wrong with a bad one.
std::optional<RpmPackage> parseRpmHeader(std::string_view blob, std::string& error);

} // namespace syslevel
