// quindle-report: the Component table as Quindle reads it, as text.
#include "report.h"
#include "report_copy.h"
#include "report_view.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
    "standard input) it reads a copy of that report in a temporary directory;\n"
    "FILE itself is left as it is.\n"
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

// Runs body with standard output sent to standard error, so that nothing
// but JSON reaches standard output.
template <class Body> auto withStdoutOnStderr(Body body) {
    std::fflush(stdout);
    int saved = dup(1);
    dup2(2, 1);
    auto result = body();
    std::fflush(stdout);
    if (saved >= 0) {
        dup2(saved, 1);
        close(saved);
    }
    return result;
}

// Whether the report command ran, ended well and left a report file to
// read; the reason in error when not.
bool reportCaptured(std::string& error) {
    const std::string none = "no report was captured: ";
    int status = reportCommandStatus();
    if (status < 0) {
        error = none + "the report command did not run";
        return false;
    }
    if (status != 0) {
        error = none + "the report command ended with status " + std::to_string(status);
        return false;
    }
    struct stat info;
    if (lstat(kReportFileName, &info) != 0) {
        error = none + kReportFileName + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = none + kReportFileName + " is not a regular file";
        return false;
    }
    return true;
}

// Runs the report command and reads its report; false with a message when
// there was none to read.
bool captureAndRead(std::string& error) {
    runReportCommand();
    bool captured = reportCaptured(error);
    readReport(componentTable, &componentCount);
    return captured;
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
    int writeError = 0;
    if (options->help || options->version) {
        put(options->help ? kUsage : "quindle-report (Quindle) " QUINDLE_VERSION "\n", writeError);
    } else {
        auto read = [&] {
            return options->file ? readReportCopy(*options->file, error) : captureAndRead(error);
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
