// rpm's and pacman's version orders, held against the real tools' own
// answers: rpm's comparison (through rpm --eval), pacman's vercmp and,
// for contrast, dpkg --compare-versions.
#include "version_order.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

using namespace syslevel;

namespace {

struct OrderCase {
    const char* a;
    const char* b;
    int rpm, pacman, dpkg; // the sign of a against b in each family
};

// Where the families part: letters after the shared part, tilde, caret,
// a missing release, separators of another length.
constexpr OrderCase kCases[] = {
    {"1.0", "1.0", 0, 0, 0},
    {"1.0a", "1.0", 1, -1, 1},
    {"1.0rc1", "1.0", 1, -1, 1},
    {"1.0~rc1", "1.0", -1, 1, -1},
    {"1.0^git1", "1.0", 1, 1, 1},
    {"1.0^git1", "1.0.1", -1, -1, 1},
    {"1:1.0", "2.0", 1, 1, 1},
    {"0:1.0", "1.0", 0, 0, 0},
    {"1.0-1", "1.0-2", -1, -1, -1},
    {"1.0", "1.0-2", -1, 0, -1},
    {"1.0.a", "1.0a", 0, 1, 1},
    {"1.01", "1.1", 0, 0, 0},
    {"1.0_1", "1.0.1", 0, 0, 1},
    {"1.0..1", "1.0.1", 0, 1, 1},
    {"2.0", "2.0.0", -1, -1, -1},
    {"1.0+1", "1.0", 1, 1, 1},
    {"6.7.4.arch1-1", "6.7.4.arch2-1", -1, -1, -1},
    {"2.38-7", "2.39-1", -1, -1, -1},
    {"6.6.9-200.fc39", "6.6.13-200.fc39", -1, -1, -1},
    {"10", "9", 1, 1, 1},
    {"a", "1", -1, -1, 1},
    {"1.0alpha", "1.0beta", -1, -1, -1},
    {"2:5.2-1", "1:9.9-9", 1, 1, 1},
};

// The first line a command writes, without its line end.
std::string firstLine(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 256> buffer{};
        if (fgets(buffer.data(), buffer.size(), pipe))
            out = buffer.data();
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

int rpmsAnswer(const OrderCase& c) {
    return std::stoi(firstLine(std::string("rpm --eval \"%{lua: print(rpm.vercmp('") + c.a +
                               "', '" + c.b + "'))}\" 2>&1"));
}

int pacmansAnswer(const OrderCase& c) {
    return std::stoi(firstLine(std::string("vercmp '") + c.a + "' '" + c.b + "' 2>&1"));
}

int dpkgsAnswer(const OrderCase& c) {
    auto holds = [&](const char* relation) {
        return std::system((std::string("dpkg --compare-versions '") + c.a + "' " + relation +
                            " '" + c.b + "' 2>/dev/null")
                               .c_str()) == 0;
    };
    return holds("lt") ? -1 : holds("eq") ? 0 : 1;
}

} // namespace

TEST(VersionOrder, RpmOrderIsRpmsOwn) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " against " + c.b);
        EXPECT_EQ(rpmsAnswer(c), c.rpm) << "the table disagrees with rpm itself";
        auto order = compareRpmVersions(c.a, c.b);
        ASSERT_TRUE(order) << rpmVersionOrderError();
        EXPECT_EQ(*order, c.rpm);
        EXPECT_EQ(*compareRpmVersions(c.b, c.a), -c.rpm);
    }
}

TEST(VersionOrder, PacmanOrderIsVercmps) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " against " + c.b);
        EXPECT_EQ(pacmansAnswer(c), c.pacman) << "the table disagrees with pacman's vercmp";
        EXPECT_EQ(comparePacmanVersions(c.a, c.b), c.pacman);
        EXPECT_EQ(comparePacmanVersions(c.b, c.a), -c.pacman);
    }
}

// Debian's order differs from both on this table, so no family's versions
// may be ordered by another's rules.
TEST(VersionOrder, DebianOrderDiffersAsTabled) {
    int differsFromRpm = 0, differsFromPacman = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.a) + " against " + c.b);
        EXPECT_EQ(dpkgsAnswer(c), c.dpkg);
        differsFromRpm += c.dpkg != c.rpm;
        differsFromPacman += c.dpkg != c.pacman;
    }
    EXPECT_GT(differsFromRpm, 0);
    EXPECT_GT(differsFromPacman, 0);
}

// Odd bytes neither crash nor break the order's symmetry.
TEST(VersionOrder, PacmanOrderTakesAnyBytes) {
    const char* odd[] = {"",   ":",        "-",         "1:", ":1",  "1-",
                         "-1", "\xff\xfe", "1:2:3-4-5", "~~", "0000"};
    for (auto a : odd)
        for (auto b : odd) {
            SCOPED_TRACE(std::string(a) + " against " + b);
            EXPECT_EQ(comparePacmanVersions(a, b), -comparePacmanVersions(b, a));
            EXPECT_EQ(std::string(a) == b ? 0 : pacmansAnswer({a, b, 0, 0, 0}),
                      std::string(a) == b ? 0 : comparePacmanVersions(a, b));
        }
}
