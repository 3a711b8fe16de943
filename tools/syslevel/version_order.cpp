// The one place where a family's order is chosen.
#include "version_order.h"
#include "text.h"

namespace syslevel {

const char* familyName(Family family) {
    // Deb leaves the switch for the return below it, so a value outside the three enumerators
    // would also read as "deb".
    switch (family) {
    case Family::Rpm:
        return "rpm";
    case Family::Pacman:
        return "pacman";
    case Family::Deb:
        break;
    }
    return "deb";
}

std::optional<Family> familyNamed(std::string_view name) {
    // Searching through familyName keeps one spelling for both directions; the match is exact, so
    // "RPM" gives nothing.
    for (auto family : {Family::Deb, Family::Rpm, Family::Pacman})
        if (name == familyName(family))
            return family;
    return std::nullopt;
}

std::optional<int> compareVersions(Family family, std::string_view a, std::string_view b) {
    switch (family) {
    case Family::Rpm:
        return compareRpmVersions(a, b);
    case Family::Pacman:
        return comparePacmanVersions(a, b);
    case Family::Deb:
        break;
    }
    return compareDebianVersions(a, b);
}

// Digit runs as numbers, the rest byte by byte.
static int compareDigitRuns(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Leading zeros are skipped, so "007" and "7" tie and the comparison goes on behind
            // them.
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            auto startA = i, startB = j;
            while (i < a.size() && isDigit(a[i]))
                ++i;
            while (j < b.size() && isDigit(b[j]))
                ++j;
            // Without leading zeros the longer run is the larger number: "10" beats "9" by two
            // digits to one. Nothing is converted to an integer, so no run can overflow.
            if (i - startA != j - startB)
                return i - startA < j - startB ? -1 : 1;
            if (int c = a.substr(startA, i - startA).compare(b.substr(startB, j - startB)))
                return c < 0 ? -1 : 1;
            continue;
        }
        // The cast keeps bytes from 0x80 up above ASCII where char is signed.
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

int sortOrder(Family family, std::string_view a, std::string_view b) {
    // This tests whether an order exists, not its value: a zero from the family's rules is
    // returned as a tie.
    if (auto order = compareVersions(family, a, b))
        return *order;
    return compareDigitRuns(a, b);
}

} // namespace syslevel
