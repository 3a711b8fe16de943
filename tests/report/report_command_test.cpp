#include "report.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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

    // The report file as the probe found it after the command.
    std::string report() const { return readFile(workDir.file("captured.txt")); }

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

// Empty and relative elements of PATH name the current directory or one
// below it: they are left out, so that a syslevel planted there never
// runs, and the absolute directories keep their order.
TEST_F(ReportCommand, EmptyAndRelativePathElementsAreNotSearched) {
    writeFakeSyslevel(workDir.path(), "planted");
    ASSERT_EQ(mkdir(workDir.file("bin").c_str(), 0755), 0);
    writeFakeSyslevel(workDir.file("bin"), "planted");
    const struct {
        std::string path, searched;
    } cases[] = {
        {":", installDir.path()},
        {"::.:bin", installDir.path()},
        {".:/usr/bin::bin:/bin:", "/usr/bin:/bin:" + installDir.path()},
        {"/usr/bin:./bin:../cwd:~/bin", "/usr/bin:" + installDir.path()},
    };
    for (const auto& c : cases) {
        Captured probe = run({"PATH=" + c.path});
        EXPECT_EQ(report(), "beside " + c.searched + "\n") << "PATH=" << c.path;
        EXPECT_EQ(probe.out, c.path + "\n") << "PATH was not restored";
    }
}

TEST_F(ReportCommand, UsersSyslevelWins) {
    writeFakeSyslevel(userDir.path(), "user");
    const std::string path = userDir.path() + ":/usr/bin:/bin";
    Captured probe = run({"PATH=" + path});
    EXPECT_EQ(report(), "user " + path + ":" + installDir.path() + "\n");
    EXPECT_EQ(probe.out, path + "\n");
}

// A directory whose path holds a colon cannot stand in PATH as it is; the
// syslevel beside the program is still found, and PATH shows no piece of
// that path.
TEST_F(ReportCommand, FindsTheSyslevelBesideAnExecutableInADirectoryWithAColon) {
    std::string odd = installDir.file("with:colon");
    ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
    std::string probe = installProbe(odd);
    writeFakeSyslevel(odd, "beside");
    std::vector<std::string> env{"PATH=/nonexistent"};
    Captured run = runProgram({probe}, workDir.path(), &env);
    EXPECT_EQ(report().rfind("beside /nonexistent:/proc/", 0), 0u) << report() << run.err;
    EXPECT_EQ(report().find("with"), std::string::npos) << report();
    EXPECT_EQ(run.err, "");
}

// In this process too: the user's syslevel, first on PATH, writes the report
// file in the current directory, and PATH is as it was afterwards.
TEST_F(ReportCommand, WritesTheReportFileInTheCurrentDirectory) {
    writeFakeSyslevel(userDir.path(), "user");
    const char* saved = std::getenv("PATH");
    std::string savedPath = saved ? saved : "";
    std::string path = userDir.path() + ":" + savedPath;
    setenv("PATH", path.c_str(), 1);
    std::string written;
    struct stat file {};
    {
        ScopedCwd cwd(workDir.path());
        runReportCommand();
        written = readFile(workDir.file(kReportFileName));
        lstat(workDir.file(kReportFileName).c_str(), &file);
        readReport(componentTable, &componentCount);
    }
    std::string pathAfter = std::getenv("PATH");
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(pathAfter, path);
    EXPECT_EQ(written.rfind("user " + path + ":", 0), 0u) << written;
    EXPECT_TRUE(S_ISREG(file.st_mode));
    EXPECT_EQ(file.st_mode & 07777, 0600u) << "others could read the report";
    EXPECT_FALSE(fileExists(workDir.file(kReportFileName)));
}

} // namespace

namespace {

// What stands under the report file's name before the command runs is
// the user's: it is set aside under a name of the program's own while the
// command writes the program's own file, and put back afterwards, the same
// entry with the same bytes, with one line that says so. Nothing of it is
// written through, and a FIFO does not block the command.
struct UsersEntryCase {
    const char* name;
    std::function<void(const std::string& entry, const std::string& elsewhere)> make;
};

void PrintTo(const UsersEntryCase& c, std::ostream* os) {
    *os << c.name;
}

// The entries of dir, but for the names given.
std::vector<std::string> otherEntries(const std::string& dir, std::vector<std::string> known) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end())
            found.push_back(name);
    }
    return found;
}

// Every entry below path, with its kind and bytes, to show that nothing
// changed.
std::string snapshot(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return "(missing)";
    std::string shot = std::to_string(st.st_ino) + " " + std::to_string(st.st_mode) + "\n";
    if (S_ISLNK(st.st_mode))
        shot += fs::read_symlink(path).string();
    else if (S_ISREG(st.st_mode))
        shot += readFile(path);
    else if (S_ISDIR(st.st_mode))
        for (const auto& entry : fs::directory_iterator(path))
            shot += entry.path().filename().string() + ": " + snapshot(entry.path().string());
    return shot;
}

class ReportCommandUsersEntry : public ReportCommand,
                                public testing::WithParamInterface<UsersEntryCase> {};

TEST_P(ReportCommandUsersEntry, IsSetAsideAndPutBack) {
    const std::string entry = workDir.file(kReportFileName);
    const std::string elsewhere = userDir.file("precious.txt");
    writeFile(elsewhere, "the user's own text\n");
    GetParam().make(entry, elsewhere);
    const std::string before = snapshot(entry);
    Captured probe = run({"PATH=/nonexistent"});
    EXPECT_EQ(report().rfind("beside ", 0), 0u) << "the command's report: " << report();
    EXPECT_EQ(snapshot(entry), before) << "the user's entry is not as it was";
    EXPECT_EQ(readFile(elsewhere), "the user's own text\n");
    EXPECT_TRUE(
        std::regex_match(probe.err, std::regex("The syslevel\\.dat that was here is back in its "
                                               "place; it was kept as syslevel\\.dat\\.quindle-"
                                               "[a-z0-9]{6} while the report was made\\.\n")))
        << probe.err;
    EXPECT_EQ(otherEntries(workDir.path(), {kReportFileName, "captured.txt"}),
              std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportCommandUsersEntry,
    testing::Values(
        UsersEntryCase{"RegularFile", [](const std::string& entry,
                                         const std::string&) { writeFile(entry, "my notes\n"); }},
        UsersEntryCase{"Link",
                       [](const std::string& entry, const std::string& elsewhere) {
                           fs::create_symlink(elsewhere, entry);
                       }},
        UsersEntryCase{"DanglingLink",
                       [](const std::string& entry, const std::string& elsewhere) {
                           fs::create_symlink(elsewhere + ".missing", entry);
                       }},
        UsersEntryCase{"HardLink",
                       [](const std::string& entry, const std::string& elsewhere) {
                           fs::create_hard_link(elsewhere, entry);
                       }},
        UsersEntryCase{"Fifo",
                       [](const std::string& entry, const std::string&) {
                           ASSERT_EQ(mkfifo(entry.c_str(), 0600), 0);
                       }},
        UsersEntryCase{"EmptyDirectory", [](const std::string& entry,
                                            const std::string&) { fs::create_directory(entry); }},
        UsersEntryCase{"Directory",
                       [](const std::string& entry, const std::string&) {
                           fs::create_directory(entry);
                           writeFile(entry + "/notes.txt", "inside\n");
                       }}),
    CaseName());

} // namespace

namespace {

// A stand-in syslevel written from script; it leaves its own marks in
// userDir so that a test can tell whether it ran.
class ReportCommandRun : public ReportCommand {
  protected:
    void writeSyslevel(const std::string& script) {
        std::string path = installDir.file("syslevel");
        writeFile(path, "#!/bin/sh\n" + script);
        chmod(path.c_str(), 0755);
    }
    std::string marker() const { return userDir.file("ran"); }
};

// An old entry that cannot be set aside keeps the command from running,
// with one line that says why; what a link points to is never written.
TEST_F(ReportCommandRun, OldEntryThatCannotBeSetAsideStopsTheCommand) {
    writeSyslevel("touch '" + marker() + "'; echo report\n");
    std::string target = userDir.file("precious.txt");
    writeFile(target, "the user's own text\n");
    ASSERT_EQ(symlink(target.c_str(), workDir.file(kReportFileName).c_str()), 0);
    Unremovable frozen(workDir.path(), workDir.path());
    if (!frozen.made())
        GTEST_SKIP() << "this file system cannot keep an entry from being removed";
    Captured probe = run({"PATH=/nonexistent"});
    EXPECT_EQ(probe.err, "Cannot set the old syslevel.dat aside (" + frozen.reason() +
                             "); the report command was not run.\n");
    EXPECT_EQ(readFile(target), "the user's own text\n");
    EXPECT_FALSE(fileExists(marker())) << "the command ran";
}

// An old report that stays is not read as the new one: the reader reports
// it as a report that could not be opened, for the reason it stayed.
TEST_F(ReportCommandRun, OldReportThatCannotBeSetAsideIsNotRead) {
    writeSyslevel("touch '" + marker() + "'; echo report\n");
    const std::string old = readFile(std::string(QUINDLE_REPORT_FIXTURES) + "/widget.dat");
    writeFile(workDir.file(kReportFileName), old);
    Unremovable frozen(workDir.path(), workDir.path());
    if (!frozen.made())
        GTEST_SKIP() << "this file system cannot keep an entry from being removed";
    std::vector<std::string> env{"PATH=/nonexistent"};
    Captured probe = runProgram({installed, "read"}, workDir.path(), &env);
    const std::string& reason = frozen.reason();
    EXPECT_EQ(probe.out, "\n\nError!\nCould not open the file SYSLEVEL.DAT\n\n/nonexistent\n");
    EXPECT_EQ(probe.err, "Cannot set the old syslevel.dat aside (" + reason +
                             "); the report command was not run.\n"
                             "Could not open the file.: " +
                             reason +
                             "\n"
                             "Could not remove file.: " +
                             reason + "\n");
    EXPECT_EQ(readFile(workDir.file(kReportFileName)), old);
    EXPECT_FALSE(fileExists(marker())) << "the command ran";
}

// An entry that cannot go back, since the command made a file of its own
// under the name, stays where it was kept, and one line says where.
TEST_F(ReportCommandRun, EntryThatCannotGoBackStaysWhereItWasKept) {
    writeSyslevel("echo report; /bin/rm syslevel.dat; echo planted >syslevel.dat\n");
    writeFile(workDir.file(kReportFileName), "my notes\n");
    std::vector<std::string> env{"PATH=/nonexistent"};
    Captured probe = runProgram({installed, "read"}, workDir.path(), &env);
    std::smatch kept;
    ASSERT_TRUE(std::regex_search(
        probe.err, kept,
        std::regex("^syslevel\\.dat no longer names the report file that was made; it was left "
                   "as it is\\.\nThe syslevel\\.dat that was here could not be put back \\(File "
                   "exists\\); it is now (syslevel\\.dat\\.quindle-[a-z0-9]{6})\\.\n$")))
        << probe.err;
    EXPECT_EQ(readFile(workDir.file(kept[1].str())), "my notes\n");
    EXPECT_EQ(readFile(workDir.file(kReportFileName)), "planted\n");
}

// The program's own work while the command runs: after the command has
// started and before it is waited for, once, and not at all when the
// command is not run. The command and the work each wait (at most five
// seconds) for a mark of the other.
namespace overlap {
std::string started, go;
int calls = 0;
bool sawStart = false;
bool waitFor(const std::string& path) {
    for (int i = 0; i < 500 && !fileExists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fileExists(path);
}
void work() {
    ++calls;
    sawStart = waitFor(started);
    writeFile(go, "");
}
} // namespace overlap

TEST_F(ReportCommandRun, ProgramWorksWhileTheCommandRuns) {
    overlap::started = userDir.file("started");
    overlap::go = userDir.file("go");
    overlap::calls = 0;
    writeFile(userDir.file("syslevel"),
              "#!/bin/sh\ntouch '" + overlap::started + "'\ni=0\nwhile [ ! -e '" + overlap::go +
                  "' ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done\n"
                  "[ -e '" +
                  overlap::go + "' ] && echo overlapped || echo alone\n");
    chmod(userDir.file("syslevel").c_str(), 0755);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (userDir.path() + ":" + savedPath).c_str(), 1);
    whileReportCommandRuns = overlap::work;
    std::string written;
    {
        ScopedCwd cwd(workDir.path());
        runReportCommand();
        written = readFile(workDir.file(kReportFileName));
        readReport(componentTable, &componentCount);
        EXPECT_EQ(overlap::calls, 1);
        EXPECT_TRUE(overlap::sawStart) << "the work ran before the command started";
        EXPECT_EQ(written, "overlapped\n") << "the work ran after the command ended";
    }
    {
        // A directory deleted as the program stands in it holds no file.
        const std::string gone = workDir.file("gone");
        ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
        ScopedCwd cwd(gone);
        ASSERT_EQ(rmdir(gone.c_str()), 0);
        runReportCommand();
        readReport(componentTable, &componentCount);
        EXPECT_EQ(overlap::calls, 1) << "no command ran, yet the work did";
    }
    whileReportCommandRuns = nullptr;
    setenv("PATH", savedPath.c_str(), 1);
}

// PATH is the child's alone: a thread of the program that looks at PATH
// while the command runs never sees it change.
TEST_F(ReportCommandRun, PathOfTheProgramStaysAsItIsWhileTheCommandRuns) {
    writeSyslevel("/bin/sleep 0.3; echo \"$PATH\"\n");
    std::vector<std::string> env{"PATH=/nonexistent"};
    Captured probe = runProgram({installed, "watch"}, workDir.path(), &env);
    EXPECT_EQ(probe.out, "/nonexistent\n");
    EXPECT_EQ(report(), "/nonexistent:" + installDir.path() + "\n");
}

} // namespace

namespace {

using namespace std::chrono_literals;

// Whether a process still runs; a zombie has ended.
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, comm, state;
    if (!(stat >> pidField >> comm >> state))
        return false;
    return state != "Z";
}

// Whether any of the processes still runs a second after the program
// ended; each is killed afterwards, so that none outlives the test.
bool anyLeftRunning(const std::vector<pid_t>& pids) {
    bool left = false;
    for (pid_t pid : pids) {
        for (int i = 0; i < 100 && running(pid); ++i)
            std::this_thread::sleep_for(10ms);
        left = left || running(pid);
        kill(pid, SIGKILL);
    }
    return left;
}

std::vector<pid_t> pidsIn(const std::string& file) {
    std::ifstream in(file);
    std::vector<pid_t> pids;
    for (pid_t pid; in >> pid;)
        pids.push_back(pid);
    return pids;
}

// Waits up to a few seconds for child to end; kills it when it does not.
// Returns the wait status, or -1 when it had to be killed.
int waitOrKill(pid_t child) {
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child)
            return status;
        std::this_thread::sleep_for(10ms);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
}

struct HungCommandCase {
    const char* name;
    int signal;
    const char* script; // writes the pids of the hung processes into $1
};

void PrintTo(const HungCommandCase& c, std::ostream* os) {
    *os << c.name;
}

class ReportCommandHung : public ReportCommandRun,
                          public testing::WithParamInterface<HungCommandCase> {};

// A command that never ends is ended with the program: the signal ends the
// command's whole process group, the report file goes, and the program
// ends by that signal.
TEST_P(ReportCommandHung, SignalEndsCommandAndProgram) {
    const std::string pids = userDir.file("pids");
    writeSyslevel(std::string(GetParam().script) + "\n");
    std::string pidsArg = "PIDS=" + pids;
    std::fflush(nullptr);
    pid_t probe = fork();
    if (probe == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        struct rlimit noCore {
            0, 0
        };
        setrlimit(RLIMIT_CORE, &noCore); // SIGQUIT would leave one
        if (chdir(workDir.path().c_str()) != 0)
            _exit(127);
        char* argv[] = {const_cast<char*>(installed.c_str()), const_cast<char*>("read"), nullptr};
        char* envp[] = {const_cast<char*>("PATH=/nonexistent"), pidsArg.data(), nullptr};
        execve(argv[0], argv, envp);
        _exit(127);
    }
    // The command has started once it has written both pids.
    for (int i = 0; i < 500 && pidsIn(pids).size() < 2; ++i)
        std::this_thread::sleep_for(10ms);
    std::vector<pid_t> hung = pidsIn(pids);
    ASSERT_EQ(hung.size(), 2u) << "the command did not start";
    ASSERT_TRUE(fileExists(workDir.file(kReportFileName)));

    kill(probe, GetParam().signal);
    int status = waitOrKill(probe);
    ASSERT_NE(status, -1) << "the program did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().signal)
        << "wait status " << status;
    EXPECT_FALSE(anyLeftRunning(hung)) << "a process of the command was left running";
    EXPECT_FALSE(fileExists(workDir.file(kReportFileName)));
}

// A signal that another thread of the program takes (a windowing layer
// has threads of its own) is handed on to the turn's thread: the command
// ends with all it started, the report file and the turn's file go, and
// the program ends by that signal.
TEST_F(ReportCommandRun, SignalTakenByAnotherThreadEndsCommandAndProgram) {
    const std::string pids = userDir.file("pids"), tid = userDir.file("tid");
    const std::string tmp = userDir.file("tmp");
    ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
    writeSyslevel("/bin/sleep 1000 & echo $! >>\"$PIDS\"; echo $$ >>\"$PIDS\"; wait\n");
    std::string pidsArg = "PIDS=" + pids, tidArg = "TID_FILE=" + tid, tmpArg = "TMPDIR=" + tmp;
    std::fflush(nullptr);
    pid_t probe = fork();
    if (probe == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (chdir(workDir.path().c_str()) != 0)
            _exit(127);
        char* argv[] = {const_cast<char*>(installed.c_str()), const_cast<char*>("thread"), nullptr};
        char* envp[] = {const_cast<char*>("PATH=/nonexistent"), pidsArg.data(), tidArg.data(),
                        tmpArg.data(), nullptr};
        execve(argv[0], argv, envp);
        _exit(127);
    }
    for (int i = 0; i < 500 && (pidsIn(pids).size() < 2 || pidsIn(tid).empty()); ++i)
        std::this_thread::sleep_for(10ms);
    std::vector<pid_t> hung = pidsIn(pids);
    ASSERT_EQ(hung.size(), 2u) << "the command did not start";
    ASSERT_EQ(pidsIn(tid).size(), 1u) << "the probe's thread did not start";
    ASSERT_TRUE(fileExists(workDir.file(kReportFileName)));

    ASSERT_EQ(tgkill(probe, pidsIn(tid)[0], SIGTERM), 0);
    int status = waitOrKill(probe);
    ASSERT_NE(status, -1) << "the program did not end";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "wait status " << status;
    EXPECT_FALSE(anyLeftRunning(hung)) << "a process of the command was left running";
    EXPECT_FALSE(fileExists(workDir.file(kReportFileName)));
    EXPECT_EQ(otherEntries(tmp, {}), std::vector<std::string>{}) << "the turn's file was left";
}

// The hung command: the shell that runs syslevel, syslevel itself, and a
// process it started; each writes its pid.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportCommandHung,
    testing::Values(
        HungCommandCase{"Terminate", SIGTERM,
                        "/bin/sleep 1000 & echo $! >>\"$PIDS\"; echo $$ >>\"$PIDS\"; wait"},
        HungCommandCase{"Interrupt", SIGINT,
                        "/bin/sleep 1000 & echo $! >>\"$PIDS\"; echo $$ >>\"$PIDS\"; wait"},
        HungCommandCase{"HangUp", SIGHUP,
                        "/bin/sleep 1000 & echo $! >>\"$PIDS\"; echo $$ >>\"$PIDS\"; wait"},
        HungCommandCase{"Quit", SIGQUIT,
                        "/bin/sleep 1000 & echo $! >>\"$PIDS\"; echo $$ >>\"$PIDS\"; wait"},
        HungCommandCase{"CommandIgnoresTerminate", SIGTERM,
                        "trap '' TERM; /bin/sleep 1000 & echo $! >>\"$PIDS\"; "
                        "echo $$ >>\"$PIDS\"; wait"}),
    CaseName());

} // namespace

namespace {

void ownHandler(int) {}

// The signals are the report turn's only from before the command until the
// report file is deleted: afterwards each has its disposition back, and a
// signal the program ignored (under nohup, say) was never caught at all.
TEST_F(ReportCommandRun, SignalDispositionsComeBackAfterTheReport) {
    Captured run = runInChild(workDir.path(), [] {
        std::signal(SIGHUP, SIG_IGN);
        std::signal(SIGTERM, ownHandler);
        runReportCommand();
        struct sigaction during {};
        sigaction(SIGHUP, nullptr, &during);
        readReport(componentTable, &componentCount);
        struct sigaction hup {
        }, term{}, intr{};
        sigaction(SIGHUP, nullptr, &hup);
        sigaction(SIGTERM, nullptr, &term);
        sigaction(SIGINT, nullptr, &intr);
        int wrong = 0;
        wrong |= during.sa_handler != SIG_IGN ? 1 : 0;
        wrong |= hup.sa_handler != SIG_IGN ? 2 : 0;
        wrong |= term.sa_handler != ownHandler ? 4 : 0;
        wrong |= intr.sa_handler != SIG_DFL ? 8 : 0;
        return wrong;
    });
    EXPECT_EQ(run.status, 0) << "1: SIGHUP caught during the turn, 2: SIGHUP after, "
                                "4: SIGTERM after, 8: SIGINT after";
}

} // namespace

namespace {

// Many instances of one user in one directory take the directory's turn
// one after the other: no two commands run at once, each instance reads a
// report, at least one says that it waits, and none gives up.
TEST_F(ReportCommandRun, ManyInstancesInOneDirectoryTakeTurns) {
    const std::string log = userDir.file("log");
    writeSyslevel("echo \"start $$\" >>'" + log + "'; /bin/sleep 0.2; echo \"end $$\" >>'" + log +
                  "'; echo report\n");
    constexpr int kInstances = 6;
    std::string script;
    for (int n = 0; n < kInstances; ++n)
        script += "PATH=/nonexistent '" + installed + "' read 2>'" + userDir.file("err") +
                  std::to_string(n) + "' >/dev/null & ";
    Captured all = runProgram({"/bin/sh", "-c", script + "wait"}, workDir.path());
    ASSERT_EQ(all.status, 0);

    std::istringstream lines(readFile(log));
    std::string word, running;
    int commands = 0;
    for (std::string pid; lines >> word >> pid;) {
        if (word == "start") {
            EXPECT_EQ(running, "") << "two commands ran at once: " << running << " and " << pid;
            running = pid;
            ++commands;
        } else {
            EXPECT_EQ(running, pid);
            running.clear();
        }
    }
    EXPECT_EQ(commands, kInstances);
    int waited = 0;
    for (int n = 0; n < kInstances; ++n) {
        std::string err = readFile(userDir.file("err") + std::to_string(n));
        waited += err.find("waiting for it to be read") != std::string::npos;
        EXPECT_EQ(err.find("did not end"), std::string::npos) << err;
        EXPECT_EQ(err.find("Could not"), std::string::npos) << err;
    }
    EXPECT_GE(waited, 1);
    EXPECT_EQ(otherEntries(workDir.path(), {"captured.txt"}), std::vector<std::string>{});
}

} // namespace
