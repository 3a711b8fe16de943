// The quindle-report tool, run as a program.
#include "report.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The tool and the fixture directory come from macros that the build has to define.
const std::string kTool = QUINDLE_REPORT_TOOL;
const std::string kSamplePath = std::string(QUINDLE_REPORT_FIXTURES) + "/sample.dat";
const std::string kWidgetPath = std::string(QUINDLE_REPORT_FIXTURES) + "/widget.dat";

// Only text that ends in a line feed counts as a line, and anything after the last one is dropped.
// A line count from here therefore also requires that the final line was ended.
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
    // The two names that stand for the directory itself and its parent are not counted.
    while (dirent* entry = readdir(dir))
        entries += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
    closedir(dir);
    return entries == 0;
}

class QuindleReport : public testing::Test {
  protected:
    // Runs the tool in its own working directory with its own TMPDIR.
    Captured run(const std::vector<std::string>& args, const std::string& path = "/usr/bin:/bin",
                 const std::vector<std::string>& more = {}) {
        std::vector<std::string> argv{kTool};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env{"PATH=" + path, "TMPDIR=" + tmp.path(), "LC_ALL=C.UTF-8"};
        for (const std::string& entry : more) {
            const std::string key = entry.substr(0, entry.find('=') + 1);
            std::erase_if(env, [&](const std::string& e) { return e.rfind(key, 0) == 0; });
            env.push_back(entry);
        }
        return runProgram(argv, work.path(), &env);
    }

    // Runs a shell command line in the same surroundings.
    Captured shell(const std::string& command) {
        std::vector<std::string> env{"PATH=/usr/bin:/bin", "TMPDIR=" + tmp.path(),
                                     "LC_ALL=C.UTF-8"};
        return runProgram({"/bin/sh", "-c", command}, work.path(), &env);
    }

    TempDir work, tmp;
};

// Each page's fields as the entry fields cut them, code page 437 as the
// window draws it (0xE9 is a theta there), then the full status line and
// file name.
TEST_F(QuindleReport, PrintsTheOrderedTable) {
    Captured out = run({kSamplePath});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "");
    // The entries are ordered by tab label, not as they stand in the file. A tab character inside
    // a name is shown as a backslash and a "t", since a real one would upset the columns. The id
    // shows the cut: the JSON test below has CAFE00001 for the same entry, while the page keeps
    // only CAFE0000.
    EXPECT_EQ(linesOf(out.out),
              (std::vector<std::string>{
                  "Tab                Version  Component Id  Type  Current CSD  Prior CSD",
                  "Network Services   2.1      CAFE0000      N     CF_210       CF_200",
                  "    Caf\u0398\\tNetwork Services", "    C:\\Caf\u0398\\SYSLEVEL.CAF",
                  "Operating System   4.5      5639A610      0C    XR0C006      XR0C005",
                  "    IBM OS/2 Base Operating System", "    C:\\OS2\\INSTALL\\SYSLEVEL.OS2",
                  "Quick\\tLook Tools  6.0      56227460      N/A   UN01234      UN01200",
                  "    TCP/IP Quick\\tLook Tools", "    C:\\MPTN\\SYSLEVEL.TRP"}));
}

// A report as syslevel writes it: the cut mark and the levels as the page
// shows them, the fields cut where the entry fields cut them, and every
// line within 80 columns when standard output is no terminal.
TEST_F(QuindleReport, TableFitsEightyColumns) {
    // Byte 0xAF is the right-pointing double angle quote in code page 437, which is why the output
    // is expected to hold U+00BB.
    std::string mark = "\xaf";
    // The empty string separates two entries. The first has a name long enough to be wrapped at
    // blanks, and the second has a single word wider than a line and values longer than their
    // fields.
    writeFile(work.file("deb.dat"),
              block({"/var/lib/dpkg/info/libc-bin.list",
                     "libc-bin 2.36-9+deb12u14 (prior 2.36-9+deb12u10), GNU C Library, "
                     "Debian-essential glibc 2.36",
                     "Version 2   2.36 ID libc-bin", "Type EP", "Current CSD: " + mark + "12u14",
                     "Prior CSD: " + mark + "12u10", "", "/x", "n " + std::string(80, 'w') + " t",
                     "Version 123456 ID 1234567890", "Type ABCD", "Current CSD: 1234567890",
                     "Prior CSD: none"}));
    Captured out = run({"deb.dat"});
    EXPECT_EQ(out.status, 0);
    std::vector<std::string> lines = linesOf(out.out);
    ASSERT_EQ(lines.size(), 10u) << out.out;
    EXPECT_EQ(lines[1], "glibc 2.36  2        libc-bin      EP    \u00bb12u14       \u00bb12u10");
    EXPECT_EQ(lines[2], "    libc-bin 2.36-9+deb12u14 (prior 2.36-9+deb12u10), GNU C Library,");
    EXPECT_EQ(lines[3], "    Debian-essential glibc 2.36");
    // Each value is cut to its column: 123456 to 123, 1234567890 to 12345678 as an id and to
    // 1234567 as a CSD, and ABCD to AB.
    EXPECT_EQ(lines[5], "t           123      12345678      AB    1234567      none");
    EXPECT_EQ(lines[4], "    /var/lib/dpkg/info/libc-bin.list");
    EXPECT_EQ(lines[6], "    n");
    // The indent of 4 leaves 76 columns. The word of 80 letters fits no line, so it is split into
    // 76 and 4, and the rest of the name follows the last four.
    EXPECT_EQ(lines[7], "    " + std::string(76, 'w'));
    EXPECT_EQ(lines[8], "    wwww t");
    EXPECT_EQ(lines[9], "    /x");
    for (const std::string& line : lines) {
        std::size_t columns = 0;
        // Counts characters and not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
        // skipped. The angle quote takes two bytes but one column.
        for (char c : line)
            columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        EXPECT_LE(columns, 80u) << line;
    }
}

TEST_F(QuindleReport, JsonHasOneObjectPerEntryInTableOrder) {
    Captured out = run({"--json", kSamplePath});
    EXPECT_EQ(out.status, 0);
    std::vector<std::string> lines = linesOf(out.out);
    ASSERT_EQ(lines.size(), 3u);
    // The outer fields hold the stored lines with their line ends, and the "page" object holds the
    // same values as the page cuts them. The literal is broken up around U+0398 because a raw
    // string does not process escapes.
    EXPECT_EQ(lines[0],
              R"({"slot":1,"filename":"C:\\Caf)"
              "\u0398"
              R"(\\SYSLEVEL.CAF\n","name":"Caf)"
              "\u0398"
              R"(\tNetwork Services\n","tab":"Network Services","version":" 2.1",)"
              R"("id":" CAFE00001","type":" N","current":" CF_210\n","prior":" CF_200\n",)"
              R"("page":{"filename":"C:\\Caf)"
              "\u0398"
              R"(\\SYSLEVEL.CAF","name":"Caf)"
              "\u0398"
              R"(\tNetwork Services","id":" CAFE0000","version":" 2.1","current":" CF_210",)"
              R"("prior":" CF_200","type":" N","tab":"Network Services"}})");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // line begins with the text.
    EXPECT_EQ(lines[1].rfind(R"({"slot":2,"filename":"C:\\OS2\\INSTALL\\SYSLEVEL.OS2\n")", 0), 0u);
    EXPECT_EQ(lines[2].rfind(R"({"slot":3,"filename":"C:\\MPTN\\SYSLEVEL.TRP\n")", 0), 0u);
}

TEST_F(QuindleReport, JsonEscapesEveryControlCharacter) {
    writeFile(work.file("odd.dat"), block({"F\"\\\x01\x1b\x7f\x85\xff\b\f\r!", "N", "V 1 ID X",
                                           "Current CSD: C", "Prior CSD: P"}));
    Captured out = run({"--json", "odd.dat"});
    EXPECT_EQ(out.status, 0);
    EXPECT_NE(out.out.find(R"("filename":"F\"\\\u0001\u001b\u007f)"
                           "\u00e0\u00a0"
                           R"(\b\f\r!\n","name":"N\n",)"),
              std::string::npos)
        << out.out;
}

// With --json standard output holds JSON only: the reader's lines go to
// standard error. The table keeps them in front of it, as before.
TEST_F(QuindleReport, JsonModeSendsReaderLinesToStderr) {
    std::string report;
    // The fixture holds one component, so 35 copies are two more than the table keeps. That makes
    // the reader print its message about the 2 left out.
    for (int n = 0; n < 35; ++n)
        report += readFile(kWidgetPath);
    writeFile(work.file("many.dat"), report);
    Captured out = run({"--json", "many.dat"});
    EXPECT_EQ(out.status, 0);
    std::vector<std::string> lines = linesOf(out.out);
    ASSERT_EQ(lines.size(), 33u);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("{\"slot\":" + std::to_string(i + 1) + ",", 0), 0u) << lines[i];
    EXPECT_EQ(out.err, "Only the first 33 components are kept; 2 more were left out.\n");

    // In table mode the same message is expected as the first line of standard output, and
    // standard error stays empty.
    Captured table = run({"many.dat"});
    EXPECT_EQ(linesOf(table.out).at(0),
              "Only the first 33 components are kept; 2 more were left out.");
    EXPECT_EQ(table.err, "");
}

TEST_F(QuindleReport, LeavesTheFileAndNoTemporaryFilesBehind) {
    std::string file = work.file("keep.dat");
    std::string bytes = readFile(kSamplePath);
    writeFile(file, bytes);
    // Without write permission the tool must manage by reading alone. The bytes are compared
    // afterwards as well.
    chmod(file.c_str(), 0444);
    Captured out = run({"--json", file});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(linesOf(out.out).size(), 3u);
    EXPECT_EQ(readFile(file), bytes);
    // The report command's file name must not turn up in the working directory when FILE is given.
    EXPECT_FALSE(fileExists(work.file(kReportFileName)));
    EXPECT_TRUE(isEmptyDir(tmp.path())) << "the temporary directory was left behind";
}

TEST_F(QuindleReport, UnreadableFileIsAnError) {
    Captured missing = run({"missing.dat"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "quindle-report: cannot read missing.dat: No such file or directory\n");

    for (bool json : {false, true}) {
        // The empty temporary directory doubles as the operand. A directory can be opened for
        // reading, so the error has to be noticed beyond a successful open.
        std::vector<std::string> args{tmp.path()};
        if (json)
            args.insert(args.begin(), "--json");
        Captured directory = run(args);
        EXPECT_EQ(directory.status, 1);
        EXPECT_EQ(directory.out, "");
        EXPECT_EQ(directory.err,
                  "quindle-report: cannot read " + tmp.path() + ": Is a directory\n");
    }

    // This device never comes to an end. It has to be refused by its kind, since reading it first
    // would not return.
    Captured device = run({"/dev/zero"});
    EXPECT_EQ(device.status, 1);
    EXPECT_EQ(device.out, "");
    EXPECT_EQ(device.err, "quindle-report: cannot read /dev/zero: a device, not a report file\n");
    EXPECT_TRUE(isEmptyDir(tmp.path()));
}

// FILE is looked at before it is opened for reading: a named pipe, which
// no one writes, is refused at once, as a device is; a file in which no
// block reads as a report block is no report. Each gets one line.
TEST_F(QuindleReport, FileThatIsNoReportIsRefusedInOneLine) {
    ASSERT_EQ(mkfifo(work.file("pipe").c_str(), 0600), 0);
    writeFile(work.file("os-release"), "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                       "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
                                       "VERSION=\"12 (bookworm)\"\nID=debian\n"
                                       "HOME_URL=\"https://www.debian.org/\"\n");
    const struct {
        const char* file;
        const char* err;
    } cases[] = {
        {"pipe", "quindle-report: cannot read pipe: a named pipe, not a report file (give it on "
                 "standard input: - <FILE)\n"},
        {"os-release", "quindle-report: os-release holds no report block (no version line with "
                       "ID and a CSD line after it)\n"},
    };
    for (const auto& c : cases) {
        for (bool json : {false, true}) {
            std::vector<std::string> args{c.file};
            if (json)
                args.insert(args.begin(), "--json");
            Captured out = run(args);
            EXPECT_EQ(out.status, 1) << c.file;
            EXPECT_EQ(out.out, "") << c.file;
            EXPECT_EQ(out.err, c.err);
        }
    }
}

// Without FILE nothing is made in the current directory: the report is
// made in a directory of the tool's own, 0700, in $XDG_RUNTIME_DIR where
// that is the user's and private, else in TMPDIR, and gone afterwards. The
// stand-in syslevel tells where its output went.
TEST_F(QuindleReport, ReportIsMadeInAPrivateDirectoryOfItsOwn) {
    TempDir bin, runtime, open;
    chmod(open.path().c_str(), 0755);
    writeFile(bin.file("syslevel"), "#!/bin/sh\ncat '" + kWidgetPath +
                                        "'\nout=$(readlink /proc/$$/fd/1)\n"
                                        "echo \"$out\" >&2; stat -c %a \"${out%/*}\" >&2\n");
    chmod(bin.file("syslevel").c_str(), 0755);
    const std::string deleted = work.file("deleted");
    const std::string missing = tmp.file("missing");
    const struct {
        const char* name;
        std::vector<std::string> env;
        std::string base; // where the run's directory is made; empty: nowhere
    } cases[] = {
        {"TMPDIR", {}, tmp.path()},
        {"runtime directory",
         {"XDG_RUNTIME_DIR=" + runtime.path(), "TMPDIR=" + missing},
         runtime.path()},
        {"runtime directory open to others, TMPDIR",
         {"XDG_RUNTIME_DIR=" + open.path()},
         tmp.path()},
        {"runtime directory open to others, no TMPDIR",
         {"XDG_RUNTIME_DIR=" + open.path(), "TMPDIR=" + missing},
         ""},
    };
    for (const auto& c : cases) {
        // A current directory that is gone: nothing can be made there.
        std::string command = "mkdir '" + deleted + "' && cd '" + deleted + "' && rmdir '" +
                              deleted + "' && exec env PATH='" + bin.path() + ":/usr/bin:/bin'";
        for (const std::string& entry : c.env)
            command += " '" + entry + "'";
        Captured out = shell(command + " '" + kTool + "' --json");
        if (c.base.empty()) {
            EXPECT_EQ(out.status, 1) << c.name;
            EXPECT_EQ(out.err.rfind("Cannot make a private directory for the report (", 0), 0u)
                << c.name << ": " << out.err;
            continue;
        }
        EXPECT_EQ(out.status, 0) << c.name << ": " << out.err;
        EXPECT_EQ(linesOf(out.out).size(), 1u) << c.name;
        // (The shells say that the current directory is gone.)
        EXPECT_TRUE(std::regex_search(out.err, std::regex("(^|\n)" + c.base +
                                                          "/quindle-report-[a-z0-9]{6}/"
                                                          "syslevel\\.dat\n700\n$")))
            << c.name << ": " << out.err;
        EXPECT_TRUE(isEmptyDir(c.base)) << c.name << ": the run's directory was left behind";
    }
}

// FILE may be a pipe or standard input; either is copied in a stream.
TEST_F(QuindleReport, ReadsPipesAndStandardInput) {
    const std::string tool = "'" + kTool + "'", sample = "'" + kSamplePath + "'";
    // A redirected file, a pipe through "-" and a pipe through its device path. The status of a
    // pipeline is that of its last command, so the shell reports the tool's own status.
    for (const std::string& command :
         {"exec " + tool + " --json - < " + sample, "cat " + sample + " | " + tool + " --json -",
          "cat " + sample + " | " + tool + " --json /dev/stdin"}) {
        Captured out = shell(command);
        EXPECT_EQ(out.status, 0) << command << out.err;
        EXPECT_EQ(linesOf(out.out).size(), 3u) << command;
        EXPECT_EQ(out.err, "") << command;
    }
    EXPECT_TRUE(isEmptyDir(tmp.path()));
}

// The copy is made in a stream: a report of 40 MB is read within an
// address space of 64 MB. (The sanitizers' shadow memory needs far more.)
TEST_F(QuindleReport, BoundedMemory) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the sanitizers need more address space than the limit";
#endif
    std::string widget = readFile(kWidgetPath), report;
    // 40u << 20 is 41943040 bytes. The loop stops with the first copy that reaches it, so the
    // report ends on a whole entry.
    while (report.size() < (40u << 20))
        report += widget;
    writeFile(work.file("big.dat"), report);
    for (const char* input : {"big.dat", "- < big.dat"}) {
        // The limit is given in units of 1024 bytes, so 65536 is 64 MB. It is set in the shell and
        // passes to the tool through exec. The input is left unquoted so that the shell takes "<
        // big.dat" as a redirection.
        Captured out = shell("ulimit -v 65536 && exec '" + kTool + "' --json " + input);
        EXPECT_EQ(out.status, 0) << input << out.err;
        EXPECT_EQ(linesOf(out.out).size(), 33u) << input;
    }
    EXPECT_TRUE(isEmptyDir(tmp.path()));
}

TEST_F(QuindleReport, WriteFailureIsAnError) {
    for (const char* mode : {"", "--json"}) {
        // /dev/full can be opened but fails every write for lack of space. The tool has to notice
        // this and report it in its status, even though the report itself was read without
        // trouble.
        Captured out = shell("exec '" + kTool + "' " + mode + " '" + kSamplePath + "' >/dev/full");
        EXPECT_EQ(out.status, 1) << mode;
        EXPECT_EQ(out.err, "quindle-report: cannot write standard output: No space left on "
                           "device\n")
            << mode;
    }
}

// A signal while a pipe is read ends the tool by that signal; nothing is
// copied anywhere meanwhile. (A job in the background of a shell script
// ignores SIGINT and SIGQUIT, so those two are the fault tests'.)
TEST_F(QuindleReport, SignalWhileReadingAPipeEndsTheTool) {
    for (const char* signal : {"TERM", "HUP"}) {
        std::string script = "mkfifo fifo && exec 3<>fifo && printf 'F\\nN\\n' >&3 && "
                             "{ '" +
                             kTool +
                             "' - <fifo & } && pid=$! && "
                             "n=0; until ls -l /proc/$pid/fd 2>/dev/null | grep -q fifo || "
                             "[ $n -ge 200 ]; do sleep 0.05; n=$((n+1)); done; "
                             "kill -" +
                             std::string(signal) +
                             " $pid; wait $pid; echo $?; kill -KILL $pid "
                             "2>/dev/null; true";
        Captured out = shell(script);
        EXPECT_EQ(out.status, 0) << signal << out.err;
        EXPECT_EQ(out.out, std::string(signal) == "TERM" ? "143\n" : "129\n") << signal;
        EXPECT_TRUE(isEmptyDir(tmp.path())) << signal;
        unlink(work.file("fifo").c_str());
    }
}

// Closed standard streams: the tool never takes one of its own files for
// one of them, and says so when it cannot write.
TEST_F(QuindleReport, ClosedStandardStreams) {
    TempDir bin;
    writeFile(bin.file("syslevel"), "#!/bin/sh\ncat '" + kWidgetPath + "'\n");
    chmod(bin.file("syslevel").c_str(), 0755);
    const std::string tool = "'" + kTool + "'";
    const std::string path = "PATH='" + bin.path() + ":/usr/bin:/bin' ";
    // A newly opened file gets the lowest free descriptor, so with a standard stream closed the
    // tool's own file could end up as number 0, 1 or 2. The rows close each stream in turn. With
    // output or a requested input closed the run must fail, while the other two cases still have
    // to give the full JSON.
    struct Case {
        std::string command;
        std::string out; // what reaches the standard output (of the shell)
        std::string err;
        int status;
    } cases[] = {
        {path + "exec " + tool + " --json >&-", "", "quindle-report: standard output is closed\n",
         1},
        {path + "exec " + tool + " >&-", "", "quindle-report: standard output is closed\n", 1},
        {path + "exec " + tool + " --json 2>&-", "slot1", "", 0},
        {path + "exec " + tool + " --json <&-", "slot1", "", 0},
        {"exec " + tool + " --json - <&-", "",
         "quindle-report: cannot read standard input: Bad file descriptor\n", 1},
    };
    for (const Case& c : cases) {
        Captured out = shell(c.command);
        EXPECT_EQ(out.status, c.status) << c.command;
        // "slot1" is a mark for this loop and not expected output. It stands for one JSON line
        // that begins with the fixture's entry.
        if (c.out == "slot1") {
            EXPECT_EQ(out.out.rfind(R"({"slot":1,"filename":"D:\\TOOLS\\WIDGET.LVL\n",)", 0), 0u)
                << c.command << out.out;
            EXPECT_EQ(linesOf(out.out).size(), 1u) << c.command;
        } else {
            EXPECT_EQ(out.out, c.out) << c.command;
        }
        EXPECT_EQ(out.err, c.err) << c.command;
        EXPECT_FALSE(fileExists(work.file(kReportFileName))) << c.command;
    }
}

TEST_F(QuindleReport, UsageErrors) {
    // A misspelt option, an unknown short one, and too many files without and with --json. Status
    // 2 keeps wrong usage apart from the status 1 of a failed run.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--tabel"}, {"-j"}, {"a.dat", "b.dat"}, {"--json", "a", "b"}}) {
        Captured out = run(args);
        EXPECT_EQ(out.status, 2) << args[0];
        EXPECT_EQ(out.out, "");
        EXPECT_EQ(out.err.rfind("quindle-report: ", 0), 0u) << out.err;
        EXPECT_NE(out.err.find("--help"), std::string::npos);
    }
}

TEST_F(QuindleReport, HelpAndVersion) {
    Captured out = run({"--help"});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.out.rfind("Usage: quindle-report [--json] [FILE]\n", 0), 0u);
    EXPECT_EQ(out.err, "");
    Captured version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // Only the beginning is compared, so the test does not depend on the version number that
    // follows.
    EXPECT_EQ(version.out.rfind("quindle-report (Quindle) ", 0), 0u) << version.out;
    EXPECT_EQ(linesOf(version.out).size(), 1u);
}

TEST_F(QuindleReport, DoubleDashEndsOptions) {
    // A file with the name of an option can be reached only if the argument after "--" is taken as
    // FILE. If it were still read as the option, no file would be given.
    writeFile(work.file("--json"), readFile(kWidgetPath));
    Captured out = run({"--", "--json"});
    EXPECT_EQ(out.status, 0);
    EXPECT_NE(out.out.find("Support Files"), std::string::npos) << out.out;
}

// Without FILE the tool runs the syslevel command in a directory of its
// own and reads its report, which is then gone with the directory.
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
    EXPECT_TRUE(isEmptyDir(work.path()));
    EXPECT_TRUE(isEmptyDir(tmp.path())) << "the run's directory was left behind";
}

// When the report command does not run, fails or writes nothing there is
// nothing to show: status 1 and the reason, in both modes, and the reader
// reads nothing.
TEST_F(QuindleReport, NoReportCapturedIsAnError) {
    struct Case {
        const char* syslevel;  // the body of the syslevel script
        bool noPlaceForTheRun; // TMPDIR missing, no XDG_RUNTIME_DIR
        const char* reason;
    };
    const Case cases[] = {
        {"exit 0", true, "the report command did not run"}, // no private directory
        {"echo partial; exit 3", false, "the report command ended with status 3"},
        {"exit 0", false, "the report command wrote nothing"},
    };
    for (const Case& c : cases) {
        TempDir bin;
        std::string syslevel = bin.file("syslevel");
        writeFile(syslevel, std::string("#!/bin/sh\n") + c.syslevel + "\n");
        chmod(syslevel.c_str(), 0755);
        std::vector<std::string> noPrivateDirectory{"TMPDIR=" + tmp.file("missing")};
        for (bool json : {false, true}) {
            Captured out =
                run(json ? std::vector<std::string>{"--json"} : std::vector<std::string>{},
                    bin.path() + ":/usr/bin:/bin",
                    c.noPlaceForTheRun ? noPrivateDirectory : std::vector<std::string>{});
            EXPECT_EQ(out.status, 1) << c.reason << json;
            EXPECT_EQ(out.out.find('{'), std::string::npos) << out.out;
            EXPECT_EQ(out.out.find("Error!"), std::string::npos) << "the reader ran";
            EXPECT_EQ(out.err.find("Could not"), std::string::npos) << "the reader ran";
            EXPECT_NE(out.err.find(std::string("quindle-report: no report was captured: ") +
                                   c.reason + "\n"),
                      std::string::npos)
                << out.err;
            if (json) {
                EXPECT_EQ(out.out, "");
            }
            EXPECT_TRUE(isEmptyDir(work.path()));
        }
    }
}

TEST_F(QuindleReport, EmptyReportSaysSo) {
    // An empty file named by the user is a valid report without entries and gives status 0, unlike
    // the empty output of the report command above. JSON mode prints nothing at all, since it
    // writes one line for each entry.
    writeFile(work.file("empty.dat"), "");
    Captured out = run({"empty.dat"});
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.out, "No components.\n");
    Captured json = run({"--json", "empty.dat"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, "");
    EXPECT_EQ(json.err, "");
}

} // namespace
