// The reader's diagnostics, byte for byte on each stream, from a report
// turn run in a child process whose standard output and error go to files.
#include "report.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kWidgetPath = std::string(QUINDLE_REPORT_FIXTURES) + "/widget.dat";
const std::string kWidget = readFile(kWidgetPath);
const std::string kOpenFailureOut = "\n\nError!\nCould not open the file SYSLEVEL.DAT\n\n";

// A report turn in dir with a syslevel made of script; before, when
// given, runs in the child between the command and the reader. The
// child's exit status is the component count.
class ReaderTurn : public testing::Test {
  protected:
    Captured readAfter(const std::string& script, const std::function<void()>& before = {}) {
        std::string syslevel = bin.file("syslevel");
        writeFile(syslevel, "#!/bin/sh\n" + script + "\n");
        chmod(syslevel.c_str(), 0755);
        std::string path = bin.path() + ":/usr/bin:/bin";
        return runInChild(dir.path(), [&] {
            setenv("PATH", path.c_str(), 1);
            runReportCommand();
            if (before)
                before();
            readReport(componentTable, &componentCount);
            return static_cast<int>(componentCount);
        });
    }
    std::string report() const { return dir.file(kReportFileName); }

    TempDir dir, bin;
};

// The reader with no report file of a turn's: the open diagnostics, and
// the delete that has nothing to delete.
TEST(ReaderDiagnostics, NoReportFile) {
    TempDir dir;
    writeFile(dir.file(kReportFileName), kWidget);
    Captured run = runInChild(dir.path(), [] {
        readReport(componentTable, &componentCount);
        return static_cast<int>(componentCount);
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kOpenFailureOut);
    EXPECT_EQ(run.err, "Could not open the file.: No such file or directory\n"
                       "Could not remove file.: No such file or directory\n");
    EXPECT_EQ(readFile(dir.file(kReportFileName)), kWidget) << "a file not made was touched";
}

TEST_F(ReaderTurn, EmptyReportIsSilent) {
    Captured run = readAfter("exit 0");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fileExists(report()));
}

TEST_F(ReaderTurn, GoodReportIsSilent) {
    Captured run = readAfter("cat '" + kWidgetPath + "' '" + kWidgetPath + "'");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fileExists(report()));
}

TEST_F(ReaderTurn, BlocksLeftOutAreCountedOnStandardOutput) {
    Captured run = readAfter("for n in $(seq 40); do cat '" + kWidgetPath + "'; done");
    EXPECT_EQ(run.status, 33);
    EXPECT_EQ(run.out, "Only the first 33 components are kept; 7 more were left out.\n");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fileExists(report()));
}

// A command that fails still has what it wrote read, as the window shows
// it; the failure is the command's own business.
TEST_F(ReaderTurn, WhatAFailingCommandWroteIsRead) {
    Captured run = readAfter("cat '" + kWidgetPath + "'; echo failed >&2; exit 3");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "failed\n");
    EXPECT_FALSE(fileExists(report()));
}

// A directory in the report file's place is set aside for the report,
// never read and never deleted, for any user, root included; an empty one
// neither. It is back in its place, with one line that says so.
TEST_F(ReaderTurn, DirectoryIsSetAsideNeitherReadNorRemoved) {
    for (bool empty : {false, true}) {
        ASSERT_EQ(mkdir(report().c_str(), 0700), 0);
        if (!empty)
            writeFile(report() + "/inside", "x");
        Captured run = readAfter("cat '" + kWidgetPath + "'");
        EXPECT_EQ(run.status, 1) << "the report was not read";
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(std::regex_match(run.err, std::regex("The syslevel\\.dat that was here is back "
                                                         "in its place; it was kept as "
                                                         "syslevel\\.dat\\.quindle-[a-z0-9]{6} "
                                                         "while the report was made\\.\n")))
            << run.err;
        struct stat st;
        EXPECT_TRUE(stat(report().c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            << (empty ? "empty" : "non-empty") << " directory";
        if (!empty) {
            EXPECT_EQ(readFile(report() + "/inside"), "x");
        }
        std::remove((report() + "/inside").c_str());
        rmdir(report().c_str());
    }
}

// Whatever takes the report file's name while the command runs is never
// read and never deleted: the report comes through the turn's own
// descriptor, and the name is left with one line that says why.
struct ReplacedNameCase {
    const char* name;
    const char* plant; // shell commands run in the directory after the report
};

void PrintTo(const ReplacedNameCase& c, std::ostream* os) {
    *os << c.name;
}

class ReaderReplacedName : public ReaderTurn,
                           public testing::WithParamInterface<ReplacedNameCase> {};

TEST_P(ReaderReplacedName, ReadsTheTurnsOwnFile) {
    writeFile(dir.file("forged.dat"), block({"F", "Forged Block", "Level 6.6 ID FORGED", "Type 9",
                                             "Current CSD: X", "Prior CSD: Y", ""}));
    Captured run = readAfter("cat '" + kWidgetPath + "'; " + GetParam().plant);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "syslevel.dat no longer names the report file that was made; it was left "
                       "as it is.\n");
    EXPECT_TRUE(fileExists(report())) << "the planted name was deleted";
    EXPECT_NE(readFile(dir.file("forged.dat")).find("Forged Block"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderReplacedName,
    testing::Values(
        ReplacedNameCase{"LinkToAForgedReport", "rm syslevel.dat; ln -s forged.dat syslevel.dat"},
        ReplacedNameCase{"ForgedReport", "rm syslevel.dat; cp forged.dat syslevel.dat"},
        ReplacedNameCase{"Fifo", "rm syslevel.dat; mkfifo syslevel.dat"},
        ReplacedNameCase{"RenamedAway", "mv syslevel.dat moved.dat; cp forged.dat syslevel.dat"}),
    CaseName());

// The name kept from being removed after the command: the table stands as
// read, and the delete's failure is reported.
TEST_F(ReaderTurn, TableStandsAsReadWhenTheDeleteFails) {
    Captured run = readAfter("cat '" + kWidgetPath + "'", [&] {
        bool kept = false;
        {
            Unremovable lock(dir.path(), report());
            std::printf("%s\n", lock.made() ? lock.reason().c_str() : "");
            std::fflush(stdout);
            readReport(componentTable, &componentCount);
            kept = componentCount == 1 &&
                   std::strcmp(componentTable[1].tabLabel, "Support Files") == 0;
        }
        std::fflush(nullptr);
        _exit(kept ? 0 : 1);
    });
    std::string why = run.out.substr(0, run.out.find('\n'));
    if (why.empty())
        GTEST_SKIP() << "this file system cannot make a file unremovable here";
    EXPECT_EQ(run.status, 0) << "the entry was not kept";
    EXPECT_EQ(run.out, why + "\n");
    EXPECT_EQ(run.err, "Could not remove file.: " + why + "\n");
    EXPECT_EQ(readFile(report()), kWidget);
}

} // namespace
