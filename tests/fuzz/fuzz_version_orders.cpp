// The three version orders on arbitrary pairs: each is antisymmetric,
// a version equals itself, and the order for sorting is total.
#include "fuzz_support.h"
#include "version_order.h"

#include <string_view>

namespace {

int sign(int value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto split = text.find('\n');
    auto a = text.substr(0, split);
    auto b = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
    using syslevel::Family;
    for (auto family : {Family::Deb, Family::Pacman}) {
        auto ab = syslevel::compareVersions(family, a, b);
        auto ba = syslevel::compareVersions(family, b, a);
        FUZZ_CHECK(ab.has_value() == ba.has_value(), "%s orders one way only",
                   syslevel::familyName(family));
        if (ab)
            FUZZ_CHECK(sign(*ab) == -sign(*ba), "%s is not antisymmetric on %s and %s",
                       syslevel::familyName(family), shown(a).c_str(), shown(b).c_str());
        if (auto aa = syslevel::compareVersions(family, a, a))
            FUZZ_CHECK(*aa == 0, "%s: a version differs from itself", syslevel::familyName(family));
        FUZZ_CHECK(sign(syslevel::sortOrder(family, a, b)) ==
                       -sign(syslevel::sortOrder(family, b, a)),
                   "the sort order of %s is not antisymmetric", syslevel::familyName(family));
    }
    // Debian's order takes what dpkg takes: blanks around a version do not count.
    auto deb = syslevel::compareDebianVersions(a, b);
    auto padded = syslevel::compareDebianVersions(" " + std::string(a) + "\t", b);
    FUZZ_CHECK(deb == padded, "blanks around a version changed its order");
    return 0;
}
