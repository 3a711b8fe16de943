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
#include <optional>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "Usage: quindle-report [--json] [FILE]\n"
    "Shows the installed components as Quindle reads them.\n"
    "\n"
    "Without FILE it runs the syslevel command in the current directory and\n"
    "reads its report, as Quindle does. With FILE (a file, a pipe, or - for\n"
    "standard input) it reads that report; FILE itself is left as it is.\n"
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

// Runs the report command in the current directory and reads its report,
// as the program does; false, with the reason, when none was captured.
bool captureAndRead(std::string& error) {
    ReportTurn turn;
    turn.capture();
    if (!turn.captured(error))
        return false;
    turn.read(componentTable, &componentCount);
    return true;
}

std::string errorText(const std::string& what, int code = errno) {
    return what + ": " + std::strerror(code);
}

// FILE, open for reading: a regular file, a pipe or a socket.
int openReport(const std::string& path, const std::string& name, std::string& error) {
    int fd = path == "-" ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)
                         : open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errorText("cannot read " + name);
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0)
        error = errorText("cannot read " + name);
    else if (S_ISDIR(info.st_mode))
        error = errorText("cannot read " + name, EISDIR);
    else if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode) && !S_ISSOCK(info.st_mode))
        error = "cannot read " + name + ": a device, not a report file";
    else
        return fd;
    close(fd);
    return -1;
}

// Reads FILE through the reader's stream entry; FILE stays as it is.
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
    readReportStream(stream, componentTable, &componentCount);
    bool done = !std::ferror(stream);
    if (!done)
        error = errorText("cannot read " + name);
    std::fclose(stream);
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
