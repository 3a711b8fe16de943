// quindle-report: the Component table as Quindle reads it, as text.
#include "report.h"
#include "report_turn.h"
#include "report_view.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "Usage: quindle-report [--json] [FILE]\n"
    "Shows the installed components as Quindle reads them.\n"
    "\n"
    "Without FILE it runs the syslevel command and reads its report, as\n"
    "Quindle does, in a private directory made for the run; the current\n"
    "directory is not touched. With FILE (a regular file, or - for standard\n"
    "input, which may be a pipe) it reads that report; FILE itself is left as\n"
    "it is.\n"
    "\n"
    "  --json     one JSON object per component, in table order, and nothing\n"
    "             else on standard output\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

struct Options {
    bool json = false;
    bool help = false;
    bool version = false;
    std::optional<std::string> file;
};

// Returns the options, or nothing with a message in error.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--json") {
            options.json = true;
        } else if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            options.help = true;
        } else if (!optionsEnded && arg == "--version") {
            options.version = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            error = "unknown option '" + arg + "'";
            return std::nullopt;
        } else if (options.file) {
            error = "only one FILE can be read";
            return std::nullopt;
        } else {
            options.file = arg;
        }
    }
    return options;
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "quindle-report: %s\nTry 'quindle-report --help'.\n", message.c_str());
    return 2;
}

int failure(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "quindle-report: %s\n", message.c_str());
    return 1;
}

// Runs body with standard output sent to standard error (or, when that is
// closed, to /dev/null), so that nothing but JSON reaches standard output.
template <class Body> auto withStdoutOnStderr(Body body) {
    std::fflush(stdout);
    int saved = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    auto result = body();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return result;
}

// Runs the report command in a directory made for the run and reads its
// report, as the program does; false, with the reason, when none was
// captured.
bool captureAndRead(std::string& error) {
    ReportTurn turn(ReportTurn::Place::runDirectory);
    turn.capture();
    if (!turn.captured(error))
        return false;
    turn.read(componentTable, &componentCount);
    return true;
}

std::string errorText(const std::string& what, int code = errno) {
    return what + ": " + std::strerror(code);
}

// What FILE is, looked at before it is opened for reading: a regular file
// is read, and a pipe held open by the caller; a device is not, since
// opening one may act on it, nor a named pipe, which without a writer
// never answers. Standard input is read as it is.
const char* refusal(int place, const struct stat& info) {
    struct statfs fs;
    if (S_ISREG(info.st_mode))
        return nullptr;
    if (S_ISDIR(info.st_mode))
        return std::strerror(EISDIR);
    // A pipe that the caller holds (/dev/stdin, a process substitution) is
    // read; a named pipe in a file system is not.
    if (S_ISFIFO(info.st_mode) && fstatfs(place, &fs) == 0 && fs.f_type == PIPEFS_MAGIC)
        return nullptr;
    if (S_ISFIFO(info.st_mode))
        return "a named pipe, not a report file (give it on standard input: - <FILE)";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return "a device, not a report file";
    return "not a regular file";
}

// FILE, open for reading. It is first reached with O_PATH, which opens
// nothing for reading, and opened for reading through that descriptor
// only once it shows a regular file, so that nothing can be swapped in
// between.
int openReport(const std::string& path, const std::string& name, std::string& error) {
    if (path == "-") {
        int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (fd < 0)
            error = errorText("cannot read " + name);
        return fd;
    }
    int place = open(path.c_str(), O_PATH | O_CLOEXEC);
    struct stat info;
    if (place < 0 || fstat(place, &info) != 0) {
        error = errorText("cannot read " + name);
        if (place >= 0)
            close(place);
        return -1;
    }
    if (const char* why = refusal(place, info)) {
        error = "cannot read " + name + ": " + why;
        close(place);
        return -1;
    }
    // A pipe whose writer has gone would keep an open waiting: it is
    // opened without waiting, then read as any stream.
    const std::string self = "/proc/self/fd/" + std::to_string(place);
    int fd = open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(fd);
        fd = -1;
    }
    if (fd < 0)
        error = errorText("cannot read " + name);
    close(place);
    return fd;
}

// Reads FILE through the reader's stream entry; FILE stays as it is. A
// file in which no block shows the report's form is no report.
bool readFile(const std::string& path, std::string& error) {
    const std::string name = path == "-" ? "standard input" : path;
    int fd = openReport(path, name, error);
    if (fd < 0)
        return false;
    std::FILE* stream = fdopen(fd, "r");
    if (!stream) {
        error = errorText("cannot read " + name);
        close(fd);
        return false;
    }
    long formed = 0;
    readReportStream(stream, componentTable, &componentCount, &formed);
    bool done = !std::ferror(stream);
    if (!done)
        error = errorText("cannot read " + name);
    std::fclose(stream);
    if (done && componentCount > 0 && formed == 0) {
        error = name + " holds no report block (no version line with ID and a CSD line after it)";
        componentCount = 0;
        return false;
    }
    return done;
}

// COLUMNS where it holds a width, also for a pipe; else the terminal's.
std::size_t terminalWidth() {
    if (const char* columns = std::getenv("COLUMNS")) {
        char* end = nullptr;
        const unsigned long width = std::strtoul(columns, &end, 10);
        if (end != columns && *end == '\0' && width > 0 && width < 100000)
            return width;
    }
    winsize size{};
    if (isatty(1) && ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// Writes text; the first failure is kept in writeError.
void put(const std::string& text, int& writeError) {
    if (writeError == 0 && std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        writeError = errno != 0 ? errno : EIO;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The table is written in the locale's character set; JSON is UTF-8.
    std::setlocale(LC_CTYPE, "");
    std::string error;
    std::optional<Options> options = parseOptions(argc, argv, error);
    if (!options)
        return usageError(error);
    if (fcntl(STDOUT_FILENO, F_GETFD) < 0)
        return failure("standard output is closed");
    int writeError = 0;
    if (options->help || options->version) {
        put(options->help ? kUsage : "quindle-report (Quindle) " QUINDLE_VERSION "\n", writeError);
    } else {
        auto read = [&] {
            return options->file ? readFile(*options->file, error) : captureAndRead(error);
        };
        bool done = options->json ? withStdoutOnStderr(read) : read();
        if (!done)
            return failure(error);
        if (options->json) {
            for (int slot = 1; slot <= componentCount; ++slot)
                put(jsonEntry(slot) + "\n", writeError);
        } else {
            put(tableView(terminalWidth()), writeError);
        }
    }
    if (writeError == 0 && std::fflush(stdout) != 0)
        writeError = errno != 0 ? errno : EIO;
    if (writeError != 0) {
        std::fprintf(stderr, "quindle-report: cannot write standard output: %s\n",
                     std::strerror(writeError));
        return 1;
    }
    return 0;
}
