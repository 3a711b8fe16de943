#include "report.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A stand-in syslevel that says who it is and which PATH it was found on.
void writeFakeSyslevel(const std::string& dir, const std::string& who) {
    std::string path = dir + "/syslevel";
    writeFile(path, "#!/bin/sh\necho \"" + who + " $PATH\"\n");
    chmod(path.c_str(), 0755);
}

// The probe program, copied into dir as if installed there.
std::string installProbe(const std::string& dir) {
    std::string probe = dir + "/quindle-probe";
    fs::copy_file(QUINDLE_PROBE, probe);
    chmod(probe.c_str(), 0755);
    return probe;
}

std::string systemDefaultPath() {
    std::string path(confstr(_CS_PATH, nullptr, 0), '\0');
    confstr(_CS_PATH, path.data(), path.size());
    path.resize(path.size() - 1);
    return path;
}

bool syslevelOn(const std::string& path) {
    std::string::size_type start = 0;
    while (start <= path.size()) {
        std::string::size_type end = path.find(':', start);
        std::string dir = path.substr(start, end == std::string::npos ? end : end - start);
        if (access(((dir.empty() ? "." : dir) + "/syslevel").c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

class ReportCommand : public testing::Test {
  protected:
    void SetUp() override {
        installed = installProbe(installDir.path());
        writeFakeSyslevel(installDir.path(), "beside");
    }

    // Runs the installed probe in the work directory with env.
    Captured run(const std::vector<std::string>& env) {
        return runProgram({installed}, workDir.path(), &env);
    }

    std::string report() const { return readFile(workDir.file(kReportFileName)); }

    TempDir installDir, workDir, userDir;
    std::string installed;
};

TEST_F(ReportCommand, FindsTheSyslevelBesideTheExecutableLast) {
    const std::string path = "/usr/bin:/bin";
    if (syslevelOn(path))
        GTEST_SKIP() << "a syslevel is installed on " << path;
    Captured probe = run({"PATH=" + path});
    EXPECT_EQ(report(), "beside " + path + ":" + installDir.path() + "\n");
    EXPECT_EQ(probe.out, path + "\n") << "PATH was not restored";
}

TEST_F(ReportCommand, UnsetPathSearchesTheSystemDefaultThenBeside) {
    if (syslevelOn(systemDefaultPath()))
        GTEST_SKIP() << "a syslevel is installed on the default path";
    Captured probe = run({});
    EXPECT_EQ(report(), "beside " + systemDefaultPath() + ":" + installDir.path() + "\n");
    EXPECT_EQ(probe.out, "(unset)\n");
}

TEST_F(ReportCommand, EmptyPathSearchesOnlyBeside) {
    Captured probe = run({"PATH="});
    EXPECT_EQ(report(), "beside " + installDir.path() + "\n");
    EXPECT_EQ(probe.out, "\n");
}

TEST_F(ReportCommand, UsersSyslevelWins) {
    writeFakeSyslevel(userDir.path(), "user");
    const std::string path = userDir.path() + ":/usr/bin:/bin";
    Captured probe = run({"PATH=" + path});
    EXPECT_EQ(report(), "user " + path + ":" + installDir.path() + "\n");
    EXPECT_EQ(probe.out, path + "\n");
}

// In this process too: the user's syslevel, first on PATH, writes the report
// file in the current directory, and PATH is as it was afterwards.
TEST_F(ReportCommand, WritesTheReportFileInTheCurrentDirectory) {
    writeFakeSyslevel(userDir.path(), "user");
    const char* saved = std::getenv("PATH");
    std::string savedPath = saved ? saved : "";
    std::string path = userDir.path() + ":" + savedPath;
    setenv("PATH", path.c_str(), 1);
    {
        ScopedCwd cwd(workDir.path());
        runReportCommand();
    }
    std::string pathAfter = std::getenv("PATH");
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(pathAfter, path);
    EXPECT_EQ(report().rfind("user " + path + ":", 0), 0u) << report();
}

} // namespace

namespace {

// What stands under the report file's name before the command runs must
// not be written through: a link's target keeps its bytes, a FIFO does not
// block the command.
class ReportCommandSpecialFile : public ReportCommand {};

TEST_F(ReportCommandSpecialFile, LinkTargetIsLeftUnchanged) {
    std::string target = userDir.file("precious.txt");
    writeFile(target, "the user's own text\n");
    ASSERT_EQ(symlink(target.c_str(), workDir.file(kReportFileName).c_str()), 0);
    Captured probe = run({"PATH=/nonexistent"});
    EXPECT_EQ(readFile(target), "the user's own text\n");
    struct stat st;
    ASSERT_EQ(lstat(workDir.file(kReportFileName).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(report().rfind("beside ", 0), 0u) << report();
    EXPECT_EQ(probe.err, "syslevel.dat was not a regular file; removed it before the report.\n");
}

TEST_F(ReportCommandSpecialFile, HardLinkedFileKeepsItsBytes) {
    std::string other = userDir.file("other-name.txt");
    writeFile(other, "shared bytes\n");
    ASSERT_EQ(link(other.c_str(), workDir.file(kReportFileName).c_str()), 0);
    Captured probe = run({"PATH=/nonexistent"});
    EXPECT_EQ(readFile(other), "shared bytes\n");
    EXPECT_EQ(report().rfind("beside ", 0), 0u) << report();
    EXPECT_EQ(probe.err, "");
}

TEST_F(ReportCommandSpecialFile, FifoDoesNotBlockTheCommand) {
    ASSERT_EQ(mkfifo(workDir.file(kReportFileName).c_str(), 0600), 0);
    run({"PATH=/nonexistent"});
    EXPECT_EQ(report().rfind("beside ", 0), 0u) << report();
}

} // namespace
