// The reader's diagnostics, byte for byte on each stream, from a reader run
// in a child process whose standard output and error go to files.
#include "report.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kWidget = readFile(std::string(QUINDLE_REPORT_FIXTURES) + "/widget.dat");

// Runs the reader in dir; the child's exit status is the component count.
Captured readIn(const TempDir& dir) {
    return runInChild(dir.path(), [] {
        readReport(componentTable, &componentCount);
        return static_cast<int>(componentCount);
    });
}

TEST(ReaderDiagnostics, NoReportFile) {
    TempDir dir;
    Captured run = readIn(dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\n\nError!\nCould not open the file SYSLEVEL.DAT\n\n");
    EXPECT_EQ(run.err, "Could not open the file.: No such file or directory\n"
                       "Could not remove file.: No such file or directory\n");
}

TEST(ReaderDiagnostics, EmptyReportIsSilent) {
    TempDir dir;
    writeFile(dir.file(kReportFileName), "");
    Captured run = readIn(dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fileExists(dir.file(kReportFileName)));
}

TEST(ReaderDiagnostics, GoodReportIsSilent) {
    TempDir dir;
    writeFile(dir.file(kReportFileName), kWidget + kWidget);
    Captured run = readIn(dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fileExists(dir.file(kReportFileName)));
}

TEST(ReaderDiagnostics, BlocksLeftOutAreCountedOnStandardOutput) {
    TempDir dir;
    std::string report;
    for (int n = 0; n < 40; ++n)
        report += kWidget;
    writeFile(dir.file(kReportFileName), report);
    Captured run = readIn(dir);
    EXPECT_EQ(run.status, 33);
    EXPECT_EQ(run.out, "Only the first 33 components are kept; 7 more were left out.\n");
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(fileExists(dir.file(kReportFileName)));
}

const std::string kOpenFailureOut = "\n\nError!\nCould not open the file SYSLEVEL.DAT\n\n";

// A directory in the report file's place is not read, and is never
// deleted, for any user, root included; an empty one neither.
TEST(ReaderDiagnostics, DirectoryIsNeitherReadNorRemoved) {
    for (bool empty : {false, true}) {
        TempDir dir;
        std::string report = dir.file(kReportFileName);
        ASSERT_EQ(mkdir(report.c_str(), 0700), 0);
        if (!empty)
            writeFile(report + "/inside", "x");
        Captured run = readIn(dir);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, kOpenFailureOut);
        EXPECT_EQ(run.err, "Could not open the file.: Is a directory\n"
                           "Could not remove file.: Is a directory\n");
        EXPECT_TRUE(fileExists(report)) << (empty ? "empty" : "non-empty") << " directory";
    }
}

// Only a regular file is read: a link is not followed, not even to a good
// report, and a FIFO is not waited on. Each takes the open diagnostics and
// its name is deleted; what a link points to stays.
struct SpecialEntryCase {
    const char* name;
    std::function<void(const TempDir&, const std::string&)> make;
    const char* reason;
};

void PrintTo(const SpecialEntryCase& c, std::ostream* os) {
    *os << c.name;
}

class ReaderSpecialEntry : public testing::TestWithParam<SpecialEntryCase> {};

TEST_P(ReaderSpecialEntry, TakesTheOpenDiagnostics) {
    TempDir dir;
    std::string report = dir.file(kReportFileName);
    GetParam().make(dir, report);
    Captured run = readIn(dir);
    EXPECT_EQ(run.status, 0) << "entries were read";
    EXPECT_EQ(run.out, kOpenFailureOut);
    EXPECT_EQ(run.err, std::string("Could not open the file.: ") + GetParam().reason + "\n");
    EXPECT_FALSE(fileExists(report));
    if (fileExists(dir.file("target.dat"))) {
        EXPECT_EQ(readFile(dir.file("target.dat")), kWidget);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderSpecialEntry,
    testing::Values(SpecialEntryCase{"LinkToAGoodReport",
                                     [](const TempDir& dir, const std::string& report) {
                                         writeFile(dir.file("target.dat"), kWidget);
                                         ASSERT_EQ(symlink("target.dat", report.c_str()), 0);
                                     },
                                     "Too many levels of symbolic links"},
                    SpecialEntryCase{"LinkToAFifo",
                                     [](const TempDir& dir, const std::string& report) {
                                         ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
                                         ASSERT_EQ(symlink("fifo", report.c_str()), 0);
                                     },
                                     "Too many levels of symbolic links"},
                    SpecialEntryCase{"Fifo",
                                     [](const TempDir&, const std::string& report) {
                                         ASSERT_EQ(mkfifo(report.c_str(), 0600), 0);
                                     },
                                     "Invalid argument"}),
    CaseName());

TEST(ReaderDiagnostics, TableStandsAsReadWhenTheDeleteFails) {
    TempDir dir;
    std::string report = dir.file(kReportFileName);
    writeFile(report, kWidget);
    Unremovable lock(dir.path(), report);
    if (!lock.made())
        GTEST_SKIP() << "this file system cannot make a file unremovable here";
    Captured run = runInChild(dir.path(), [] {
        readReport(componentTable, &componentCount);
        return componentCount == 1 && std::strcmp(componentTable[1].tabLabel, "Support Files") == 0
                   ? 0
                   : 1;
    });
    EXPECT_EQ(run.status, 0) << "the entry was not kept";
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Could not remove file.: " + lock.reason() + "\n");
    EXPECT_EQ(readFile(report), kWidget);
}

} // namespace
