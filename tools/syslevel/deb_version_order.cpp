// Debian's version order, as Debian Policy (5.6.12, "Version") describes
// it: [epoch:]upstream_version[-debian_revision], the epoch compared as a
// number, then the upstream version and the revision, each as alternating
// runs of non-digits (compared character by character, where a tilde comes
// before anything, even the end, and letters before all other characters)
// and digits (compared as numbers of any length).
//
// Which texts are versions at all follows what dpkg --compare-versions
// takes: blanks around the version are dropped; embedded blanks, an empty
// or non-numeric epoch, an epoch above 2147483647, nothing after the colon,
// an empty upstream version or an empty revision make no version. Other
// odd characters are only warned about by dpkg and are ordered here as it
// orders them. tests/fixtures/syslevel/debian_version_pairs.txt holds the
// verdicts dpkg gave for hard pairs.
#include "text.h"
#include "version_order.h"

#include <cstdint>

namespace syslevel {
namespace {

struct DebianVersion {
    std::string_view epoch = "0"; // digits
    std::string_view upstream;
    std::string_view revision; // empty when there is none
};

// Digit runs compared as numbers of any length: leading zeros dropped, the
// longer is the larger, else the first differing digit decides.
int compareNumbers(std::string_view a, std::string_view b) {
    while (!a.empty() && a.front() == '0')
        a.remove_prefix(1);
    while (!b.empty() && b.front() == '0')
        b.remove_prefix(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    int order = a.compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// The weight of one character of a non-digit run: the tilde below the end
// of the run (0), letters below every other character. A byte outside ASCII
// weighs as a signed char, the way dpkg orders it.
int weight(char c) {
    if (c == '~')
        return -1;
    if (isLetter(c))
        return static_cast<unsigned char>(c);
    return static_cast<signed char>(c) + 256;
}

int compareNonDigits(std::string_view a, std::string_view b) {
    for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
        int left = i < a.size() ? weight(a[i]) : 0;
        int right = i < b.size() ? weight(b[i]) : 0;
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

std::string_view takeRun(std::string_view& text, bool digits) {
    std::size_t end = 0;
    while (end < text.size() && isDigit(text[end]) == digits)
        ++end;
    auto run = text.substr(0, end);
    text.remove_prefix(end);
    return run;
}

// One part (upstream version or revision) against another.
int comparePart(std::string_view a, std::string_view b) {
    while (!a.empty() || !b.empty()) {
        if (int order = compareNonDigits(takeRun(a, false), takeRun(b, false)))
            return order;
        if (int order = compareNumbers(takeRun(a, true), takeRun(b, true)))
            return order;
    }
    return 0;
}

std::optional<DebianVersion> parse(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    for (char c : text)
        if (isBlank(c) || c == '\0')
            return std::nullopt;
    DebianVersion version;
    if (auto colon = text.find(':'); colon != std::string_view::npos) {
        auto epoch = text.substr(0, colon);
        if (epoch.empty() || epoch.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        if (compareNumbers(epoch, "2147483647") > 0)
            return std::nullopt;
        version.epoch = epoch;
        text.remove_prefix(colon + 1);
        if (text.empty())
            return std::nullopt;
    }
    version.upstream = text;
    if (auto dash = text.rfind('-'); dash != std::string_view::npos) {
        version.upstream = text.substr(0, dash);
        version.revision = text.substr(dash + 1);
        if (version.revision.empty())
            return std::nullopt;
    }
    if (version.upstream.empty())
        return std::nullopt;
    return version;
}

} // namespace

std::optional<int> compareDebianVersions(std::string_view a, std::string_view b) {
    auto left = parse(a), right = parse(b);
    if (!left || !right)
        return std::nullopt;
    if (int order = compareNumbers(left->epoch, right->epoch))
        return order;
    if (int order = comparePart(left->upstream, right->upstream))
        return order;
    return comparePart(left->revision, right->revision);
}

} // namespace syslevel
