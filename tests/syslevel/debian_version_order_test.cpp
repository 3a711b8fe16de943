// Debian's order held against the verdicts dpkg --compare-versions gave
// for hard pairs (tests/fixtures/syslevel/debian-versions, made by its
// make_pairs.sh), and those verdicts against this machine's dpkg.
#include "version_order.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace syslevel;

namespace {

// Two versions and the verdict on a against b: "<", "=", ">" or "refused", the same words
// verdictOf gives.
struct Pair {
    std::string a, b, verdict;
};

std::vector<Pair> fixturePairs() {
    std::ifstream in(FIXTURES "/debian-versions/pairs.tsv");
    std::vector<Pair> pairs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("#"))
            continue;
        // The first and the last tab bound the second version, so either version may be empty or
        // hold blanks. In "1.0", "1.1", "<" the tabs are at 3 and 7, and the middle is the three
        // characters from 4.
        auto first = line.find('\t'), second = line.rfind('\t');
        pairs.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                         line.substr(second + 1)});
    }
    return pairs;
}

// Only the sign of the order counts; no order at all means that a version was refused.
std::string verdictOf(std::optional<int> order) {
    if (!order)
        return "refused";
    return *order < 0 ? "<" : *order > 0 ? ">" : "=";
}

// dpkg's exit status for "a relation b", with "--" before the versions.
int dpkgStatus(const std::string& a, const char* relation, const std::string& b) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        // Silences dpkg's complaints about the malformed versions it is asked about on purpose.
        dup2(null, 2);
        execlp("dpkg", "dpkg", "--compare-versions", "--", a.c_str(), relation, b.c_str(),
               static_cast<char*>(nullptr));
        // Reached only when dpkg could not be started. _exit ends the child without running the
        // test program's exit handlers or flushing its copied buffers.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Asks for each relation in turn. Status 0 means it holds and 1 that it does not; anything else is
// taken as a refusal. "none" is left for a pair to which no relation applies.
std::string dpkgsVerdict(const Pair& pair) {
    for (auto [relation, verdict] : {std::pair{"lt", "<"}, {"eq", "="}, {"gt", ">"}}) {
        int status = dpkgStatus(pair.a, relation, pair.b);
        if (status == 0)
            return verdict;
        if (status != 1)
            return "refused";
    }
    return "none";
}

} // namespace

TEST(DebianVersionOrder, GivesDpkgsVerdictOnEveryPair) {
    auto pairs = fixturePairs();
    // A fixture that cannot be opened gives an empty list, with which the loop below would pass
    // without testing anything.
    ASSERT_GT(pairs.size(), 400u);
    for (const auto& pair : pairs) {
        SCOPED_TRACE("'" + pair.a + "' against '" + pair.b + "'");
        EXPECT_EQ(verdictOf(compareDebianVersions(pair.a, pair.b)), pair.verdict);
        auto reversed = verdictOf(compareDebianVersions(pair.b, pair.a));
        // Swapping the versions must turn "<" and ">" round and leave "=" and "refused" as they
        // are.
        EXPECT_EQ(reversed, pair.verdict == "<" ? ">" : pair.verdict == ">" ? "<" : pair.verdict);
    }
}

TEST(DebianVersionOrder, FixtureIsWhatThisDpkgSays) {
    // A question with a known answer shows whether dpkg is there; without it the child ends with
    // 127.
    if (dpkgStatus("1", "lt", "2") != 0)
        GTEST_SKIP() << "no dpkg to ask";
    for (const auto& pair : fixturePairs())
        EXPECT_EQ(dpkgsVerdict(pair), pair.verdict) << "'" << pair.a << "' '" << pair.b << "'";
}

// The one choice of order: each family by its own rules, names that are no
// version by their digit runs.
TEST(VersionOrder, OneChoicePerFamily) {
    EXPECT_EQ(compareVersions(Family::Deb, "1.0~rc1", "1.0"), -1);
    EXPECT_EQ(compareVersions(Family::Pacman, "1.0~rc1", "1.0"), 1);
    EXPECT_EQ(compareVersions(Family::Deb, "1.0a", "1.0"), 1);
    EXPECT_EQ(compareVersions(Family::Pacman, "1.0a", "1.0"), -1);
    EXPECT_EQ(compareVersions(Family::Deb, "1 2", "1"), std::nullopt);
    // Digit runs count as numbers, so 10 comes after 9 and 009 equals 9, even in names that are no
    // version.
    EXPECT_EQ(sortOrder(Family::Deb, "x 10", "x 9"), 1);
    EXPECT_EQ(sortOrder(Family::Deb, "x 009", "x 9"), 0);
    EXPECT_EQ(sortOrder(Family::Deb, "x 9", "x 9a"), -1);
    for (auto family : {Family::Deb, Family::Rpm, Family::Pacman})
        EXPECT_EQ(familyNamed(familyName(family)), family);
    EXPECT_EQ(familyNamed("debian"), std::nullopt);
}
