// quindle-report's text for a person and for scripts: the table in the
// locale's character set and at the width COLUMNS gives, a field per line
// where no table fits, and JSON strings as the window's characters.
#include "report.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kTool = QUINDLE_REPORT_TOOL;
const std::string kMark = "\xaf";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::size_t columnsOf(const std::string& utf8) {
    std::size_t count = 0;
    for (char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

class QuindleReportText : public testing::Test {
  protected:
    void SetUp() override {
        writeFile(work.file("deb.dat"),
                  block({"/var/lib/dpkg/info/libc-bin.list",
                         "libc-bin 2.36-9+deb12u14 (prior 2.36-9+deb12u10), GNU C Library: "
                         "Bin" +
                             kMark + ", Debian-essential glibc 2.36",
                         "Version 2   2.36 ID libc-bin", "Type EP",
                         "Current CSD: " + kMark + "12u14", "Prior CSD: " + kMark + "12u10"}));
    }

    // Runs the tool on deb.dat with standard output to a file (no
    // terminal), in the environment given besides PATH and TMPDIR.
    Captured run(std::vector<std::string> env, const std::vector<std::string>& args = {"deb.dat"}) {
        env.push_back("PATH=/usr/bin:/bin");
        env.push_back("TMPDIR=" + work.path());
        std::vector<std::string> argv{kTool};
        argv.insert(argv.end(), args.begin(), args.end());
        return runProgram(argv, work.path(), &env);
    }

    TempDir work;
};

// The cut mark as the locale can write it: "»" in UTF-8, ">>" where the
// character set lacks it, the columns aligned either way.
TEST_F(QuindleReportText, CutMarkFollowsTheLocale) {
    struct Case {
        std::string locale, row;
    };
    for (const Case& c :
         {Case{"LC_ALL=C.UTF-8",
               "glibc 2.36  2        libc-bin      EP    \u00bb12u14       \u00bb12u10"},
          Case{"LANG=C.UTF-8",
               "glibc 2.36  2        libc-bin      EP    \u00bb12u14       \u00bb12u10"},
          Case{"LC_ALL=C", "glibc 2.36  2        libc-bin      EP    >>12u14      >>12u10"},
          Case{"LANG=POSIX", "glibc 2.36  2        libc-bin      EP    >>12u14      >>12u10"}}) {
        Captured out = run({c.locale});
        EXPECT_EQ(out.status, 0) << c.locale;
        std::vector<std::string> lines = linesOf(out.out);
        ASSERT_GE(lines.size(), 3u) << c.locale << "\n" << out.out;
        EXPECT_EQ(lines[1], c.row) << c.locale;
        const std::string mark = c.row.find(">>") != std::string::npos ? ">>" : "\u00bb";
        EXPECT_NE(lines[2].find("Library: Bin" + mark + ","), std::string::npos) << lines[2];
    }
}

// JSON holds the characters the window draws, in UTF-8 whatever the locale:
// the cut mark is U+00BB, not U+00AF, the code point of its byte.
TEST_F(QuindleReportText, JsonStringsAreCodePage437) {
    for (const char* locale : {"LC_ALL=C", "LC_ALL=C.UTF-8"}) {
        Captured out = run({locale}, {"--json", "deb.dat"});
        EXPECT_EQ(out.status, 0);
        EXPECT_NE(out.out.find("\"current\":\" \u00bb12u14\\n\""), std::string::npos) << out.out;
        EXPECT_NE(out.out.find("\"current\":\" \u00bb12u14\""), std::string::npos) << out.out;
        EXPECT_EQ(out.out.find("\u00af"), std::string::npos) << out.out;
    }
}

// COLUMNS sets the width also when the output is no terminal; a value that
// is no width is ignored.
TEST_F(QuindleReportText, ColumnsSetsTheWidthOfAPipe) {
    struct Case {
        std::string columns;
        std::size_t widest;
        std::string heading;
    };
    for (const Case& c : {Case{"COLUMNS=120", 120, "Tab         Version  Component Id"},
                          Case{"COLUMNS=60", 60, "Tab         Ver  Id        Ty  Current"},
                          Case{"COLUMNS=wide", 80, "Tab         Version  Component Id"},
                          Case{"COLUMNS=0", 80, "Tab         Version  Component Id"}}) {
        Captured out = run({"LC_ALL=C.UTF-8", c.columns});
        EXPECT_EQ(out.status, 0);
        std::vector<std::string> lines = linesOf(out.out);
        ASSERT_FALSE(lines.empty()) << c.columns;
        EXPECT_EQ(lines[0].rfind(c.heading, 0), 0u) << c.columns << ": " << lines[0];
        std::size_t widest = 0;
        for (const std::string& line : lines)
            widest = std::max(widest, columnsOf(line));
        EXPECT_LE(widest, c.widest) << c.columns << "\n" << out.out;
    }
    // The status line, 88 characters, stands on one line where it fits.
    EXPECT_NE(
        run({"LC_ALL=C.UTF-8", "COLUMNS=120"}).out.find("Bin\u00bb, Debian-essential glibc 2.36\n"),
        std::string::npos);
}

// Narrower than the narrowest table: each field on a line of its own, each
// line broken only at blanks, so every word of the values stands whole.
TEST_F(QuindleReportText, NarrowTerminalGetsOneFieldPerLine) {
    for (const char* columns : {"COLUMNS=40", "COLUMNS=12", "COLUMNS=1"}) {
        Captured out = run({"LC_ALL=C.UTF-8", columns});
        EXPECT_EQ(out.status, 0);
        std::vector<std::string> lines = linesOf(out.out);
        ASSERT_GE(lines.size(), 8u) << columns << "\n" << out.out;
        EXPECT_EQ(lines[0].rfind("Tab:", 0), 0u) << columns << "\n" << out.out;
        for (const char* heading : {"Version:", "Component Id:", "Type:", "Prior CSD:"})
            EXPECT_NE(out.out.find(heading), std::string::npos) << columns << ": " << heading;
        std::istringstream words(out.out);
        std::vector<std::string> seen;
        for (std::string word; words >> word;)
            seen.push_back(word);
        for (const char* whole : {"EP", "2.36-9+deb12u14", "/var/lib/dpkg/info/libc-bin.list",
                                  "Debian-essential", "\u00bb12u14", "Library:"})
            EXPECT_NE(std::find(seen.begin(), seen.end(), whole), seen.end())
                << columns << ": " << whole << " was broken\n"
                << out.out;
    }
    // Wide enough for the short headings: a table again.
    EXPECT_EQ(run({"LC_ALL=C.UTF-8", "COLUMNS=50"}).out.rfind("Tab ", 0), 0u);
}

} // namespace
