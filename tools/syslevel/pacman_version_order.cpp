// pacman's version order, written here after pacman's documented rules:
// vercmp(8) (epoch, then version, then release where both have one) and
// the version and release rules of PKGBUILD(5); checked against vercmp
// itself in the tests. libalpm is not linked (it would add 35 packages).
#include "text.h"
#include "version_order.h"

namespace syslevel {
namespace {

bool isAlnum(char c) {
    return isDigit(c) || isLetter(c);
}

int sign(int value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

// Alternating runs of digits or letters, compared run by run; other
// characters separate them, and a longer separator is the newer version.
int compareSegments(std::string_view a, std::string_view b) {
    if (a == b)
        return 0;
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        std::size_t startA = i, startB = j;
        while (i < a.size() && !isAlnum(a[i]))
            ++i;
        while (j < b.size() && !isAlnum(b[j]))
            ++j;
        if (i == a.size() || j == b.size())
            break;
        if (i - startA != j - startB)
            return i - startA < j - startB ? -1 : 1;
        bool number = isDigit(a[i]);
        auto inRun = number ? isDigit : isLetter;
        std::size_t endA = i, endB = j;
        while (endA < a.size() && inRun(a[endA]))
            ++endA;
        while (endB < b.size() && inRun(b[endB]))
            ++endB;
        if (endB == j) // a digit run against a letter run: the digits are newer
            return number ? 1 : -1;
        auto runA = a.substr(i, endA - i), runB = b.substr(j, endB - j);
        if (number) {
            while (runA.size() > 1 && runA.front() == '0')
                runA.remove_prefix(1);
            while (runB.size() > 1 && runB.front() == '0')
                runB.remove_prefix(1);
            if (runA.front() == '0')
                runA = {};
            if (runB.front() == '0')
                runB = {};
            if (runA.size() != runB.size())
                return runA.size() < runB.size() ? -1 : 1;
        }
        if (int order = runA.compare(runB))
            return sign(order);
        i = endA;
        j = endB;
    }
    if (i == a.size() && j == b.size())
        return 0;
    // What is left decides: letters left are a pre-release, below the end.
    if ((i == a.size() && !isLetter(b[j])) || (i < a.size() && isLetter(a[i])))
        return -1;
    return 1;
}

struct Evr {
    std::string_view epoch, version, release;
    bool hasRelease = false;
};

// "[epoch:]version[-release]": the epoch is the leading digits before a
// colon, the release what follows the last dash behind them.
Evr parseEvr(std::string_view text) {
    Evr evr;
    std::size_t digits = 0;
    while (digits < text.size() && isDigit(text[digits]))
        ++digits;
    auto rest = text;
    evr.epoch = "0";
    if (digits < text.size() && text[digits] == ':') {
        if (digits > 0)
            evr.epoch = text.substr(0, digits);
        rest = text.substr(digits + 1);
    }
    auto dash = text.rfind('-');
    auto restStart = static_cast<std::size_t>(rest.data() - text.data());
    evr.version = rest;
    if (dash != std::string_view::npos && dash >= digits && dash >= restStart) {
        evr.version = text.substr(restStart, dash - restStart);
        evr.release = text.substr(dash + 1);
        evr.hasRelease = true;
    }
    return evr;
}

} // namespace

int comparePacmanVersions(std::string_view a, std::string_view b) {
    if (a == b)
        return 0;
    auto left = parseEvr(a), right = parseEvr(b);
    int order = compareSegments(left.epoch, right.epoch);
    if (order == 0)
        order = compareSegments(left.version, right.version);
    if (order == 0 && left.hasRelease && right.hasRelease)
        order = compareSegments(left.release, right.release);
    return order;
}

} // namespace syslevel
