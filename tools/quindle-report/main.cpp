// quindle-report: the Component table as Quindle reads it, as text.
#include "report.h"
#include "report_copy.h"
#include "report_view.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr const char* kUsage =
    "Usage: quindle-report [--json] [FILE]\n"
    "Shows the installed components as Quindle reads them.\n"
    "\n"
    "Without FILE it runs the syslevel command in the current directory and\n"
    "reads its report, as Quindle does. With FILE it reads a copy of that\n"
    "report in a temporary directory; FILE itself is left as it is.\n"
    "\n"
    "  --json    one JSON object per component, in table order\n"
    "  --help    show this help and exit\n";

struct Options {
    bool json = false;
    bool help = false;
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

} // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<Options> options = parseOptions(argc, argv, error);
    if (!options)
        return usageError(error);
    if (options->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }

    if (options->file) {
        if (!readReportCopy(*options->file, error)) {
            std::fflush(stdout);
            std::fprintf(stderr, "quindle-report: %s\n", error.c_str());
            return 1;
        }
    } else {
        runReportCommand();
        readReport(componentTable, &componentCount);
    }

    if (options->json) {
        for (int slot = 1; slot <= componentCount; ++slot)
            std::printf("%s\n", jsonEntry(slot).c_str());
    } else {
        std::fputs(tableView().c_str(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
