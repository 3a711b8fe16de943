// The quindle-report tool, run as a program.
#include "report.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

const std::string kTool = QUINDLE_REPORT_TOOL;
const std::string kSamplePath = std::string(QUINDLE_REPORT_FIXTURES) + "/sample.dat";
const std::string kWidgetPath = std::string(QUINDLE_REPORT_FIXTURES) + "/widget.dat";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::string::size_type start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool isEmptyDir(const std::string& path) {
    DIR* dir = opendir(path.c_str());
    int entries = 0;
    while (dirent* entry = readdir(dir))
        entries += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
    closedir(dir);
    return entries == 0;
}

class QuindleReport : public testing::Test {
  protected:
    // Runs the tool in its own working directory with its own TMPDIR.
    Captured run(const std::vector<std::string>& args, const std::string& path = "/usr/bin:/bin") {
        std::vector<std::string> argv{kTool};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env{"PATH=" + path, "TMPDIR=" + tmp.path()};
        return runProgram(argv, work.path(), &env);
    }

    TempDir work, tmp;
};

TEST_F(QuindleReport, PrintsTheOrderedTable) {
    Captured out = run({kSamplePath});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(linesOf(out.out),
              (std::vector<std::string>{
                  "Tab                Version  Component Id  Type  Current CSD  Prior CSD  "
                  "Name                            Filename",
                  "Network Services    2.1      CAFE0000      N     CF_210       CF_200    "
                  "Caf\u00e9\\tNetwork Services          C:\\Caf\u00e9\\SYSLEVEL.CAF",
                  "Operating System    4.5      5639A610      0C    XR0C006      XR0C005   "
                  "IBM OS/2 Base Operating System  C:\\OS2\\INSTALL\\SYSLEVEL.OS2",
                  "Quick\\tLook Tools   6.0      56227460     N/A    UN01234      UN01200   "
                  "TCP/IP Quick\\tLook Tools        C:\\MPTN\\SYSLEVEL.TRP"}));
    EXPECT_EQ(out.out.back(), '\n');
}

TEST_F(QuindleReport, JsonHasOneObjectPerEntryInTableOrder) {
    Captured out = run({"--json", kSamplePath});
    EXPECT_EQ(out.status, 0);
    std::vector<std::string> lines = linesOf(out.out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              R"({"slot":1,"filename":"C:\\Caf)"
              "\u00e9"
              R"(\\SYSLEVEL.CAF\n","name":"Caf)"
              "\u00e9"
              R"(\tNetwork Services\n","tab":"Network Services","version":" 2.1",)"
              R"("id":" CAFE00001","type":" N","current":" CF_210\n","prior":" CF_200\n",)"
              R"("page":{"filename":"C:\\Caf)"
              "\u00e9"
              R"(\\SYSLEVEL.CAF","name":"Caf)"
              "\u00e9"
              R"(\tNetwork Services","id":" CAFE0000","version":" 2.1","current":" CF_210",)"
              R"("prior":" CF_200","type":" N","tab":"Network Services"}})");
    EXPECT_EQ(lines[1].rfind(R"({"slot":2,"filename":"C:\\OS2\\INSTALL\\SYSLEVEL.OS2\n")", 0), 0u);
    EXPECT_EQ(lines[2].rfind(R"({"slot":3,"filename":"C:\\MPTN\\SYSLEVEL.TRP\n")", 0), 0u);
}

TEST_F(QuindleReport, JsonEscapesEveryControlCharacter) {
    writeFile(work.file("odd.dat"), block({"F\"\\\x01\x1b\x7f\x85\xff\b\f\r!", "N"}));
    Captured out = run({"--json", "odd.dat"});
    EXPECT_EQ(out.status, 0);
    EXPECT_NE(out.out.find(R"("filename":"F\"\\\u0001\u001b\u007f\u0085)"
                           "\u00ff"
                           R"(\b\f\r!\n","name":"N\n",)"),
              std::string::npos)
        << out.out;
}

TEST_F(QuindleReport, ReaderDiagnosticsComeFirst) {
    std::string report;
    for (int n = 0; n < 35; ++n)
        report += readFile(kWidgetPath);
    writeFile(work.file("many.dat"), report);
    Captured out = run({"--json", "many.dat"});
    std::vector<std::string> lines = linesOf(out.out);
    ASSERT_EQ(lines.size(), 34u);
    EXPECT_EQ(lines[0], "Only the first 33 components are kept; 2 more were left out.");
    EXPECT_EQ(lines[1].rfind(R"({"slot":1,)", 0), 0u);
    EXPECT_EQ(lines[33].rfind(R"({"slot":33,)", 0), 0u);
}

TEST_F(QuindleReport, LeavesTheFileAndNoTemporaryFilesBehind) {
    std::string file = work.file("keep.dat");
    std::string bytes = readFile(kSamplePath);
    writeFile(file, bytes);
    chmod(file.c_str(), 0444);
    Captured out = run({"--json", file});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(linesOf(out.out).size(), 3u);
    EXPECT_EQ(readFile(file), bytes);
    EXPECT_FALSE(fileExists(work.file(kReportFileName)));
    EXPECT_TRUE(isEmptyDir(tmp.path())) << "the temporary directory was left behind";
}

TEST_F(QuindleReport, UnreadableFileIsAnError) {
    Captured missing = run({"missing.dat"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "quindle-report: cannot read missing.dat: No such file or directory\n");

    Captured directory = run({tmp.path()});
    EXPECT_EQ(directory.status, 1);
    EXPECT_EQ(directory.err, "quindle-report: cannot read " + tmp.path() + ": Is a directory\n");
}

TEST_F(QuindleReport, UsageErrors) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--tabel"}, {"-j"}, {"a.dat", "b.dat"}, {"--json", "a", "b"}}) {
        Captured out = run(args);
        EXPECT_EQ(out.status, 2) << args[0];
        EXPECT_EQ(out.out, "");
        EXPECT_EQ(out.err.rfind("quindle-report: ", 0), 0u) << out.err;
        EXPECT_NE(out.err.find("--help"), std::string::npos);
    }
}

TEST_F(QuindleReport, Help) {
    Captured out = run({"--help"});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.out.rfind("Usage: quindle-report [--json] [FILE]\n", 0), 0u);
    EXPECT_EQ(out.err, "");
}

TEST_F(QuindleReport, DoubleDashEndsOptions) {
    writeFile(work.file("--json"), readFile(kWidgetPath));
    Captured out = run({"--", "--json"});
    EXPECT_EQ(out.status, 0);
    EXPECT_NE(out.out.find("Support Files"), std::string::npos) << out.out;
}

// Without FILE the tool runs the syslevel command in the current directory
// and reads its report, which is then gone.
TEST_F(QuindleReport, WithoutFileRunsTheReportCommand) {
    TempDir bin;
    std::string syslevel = bin.file("syslevel");
    writeFile(syslevel, "#!/bin/sh\ncat '" + kWidgetPath + "'\n");
    chmod(syslevel.c_str(), 0755);
    Captured out = run({"--json"}, bin.path() + ":/usr/bin:/bin");
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(out.out.rfind(R"({"slot":1,"filename":"D:\\TOOLS\\WIDGET.LVL\n",)", 0), 0u)
        << out.out;
    EXPECT_EQ(linesOf(out.out).size(), 1u);
    EXPECT_FALSE(fileExists(work.file(kReportFileName)));
}

TEST_F(QuindleReport, EmptyReportSaysSo) {
    writeFile(work.file("empty.dat"), "");
    Captured out = run({"empty.dat"});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.out, "No components.\n");
    EXPECT_EQ(run({"--json", "empty.dat"}).out, "");
}

} // namespace
