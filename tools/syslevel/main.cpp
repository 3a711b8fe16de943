// syslevel: writes a report of the system's installed components, one block
// of seven lines per component, for the Quindle report reader.
#include "sources.h"
#include "terminal_text.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

using namespace syslevel;

static constexpr const char* kUsage =
    "Usage: syslevel [--root DIR]\n"
    "Writes a report of the installed system components to standard output:\n"
    "the operating system release, the kernel, the C library, the init system,\n"
    "the windowing system, the toolkit and the essential packages (or only the\n"
    "C library where there is no dpkg database).\n"
    "\n"
    "  --root DIR  report on the system whose files lie below DIR\n"
    "  --help      show this help\n"
    "  --version   show the version\n";

static int usageError(const std::string& message) {
    std::fprintf(stderr, "syslevel: %s\n%s", message.c_str(), kUsage);
    return 2;
}

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::optional<std::string> rootDirectory;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (argument == "--version") {
            std::puts("syslevel (Quindle) " QUINDLE_VERSION);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (argument == "--root" && i + 1 < argc) {
            rootDirectory = argv[++i];
        } else if (argument.starts_with("--root=")) {
            rootDirectory = std::string(argument.substr(7));
        } else if (argument == "--root") {
            return usageError("--root needs a directory");
        } else {
            return usageError("unknown argument '" + std::string(argument) + "'");
        }
    }
    if (rootDirectory) {
        struct stat info;
        if (rootDirectory->empty())
            return usageError("--root needs a directory");
        if (stat(rootDirectory->c_str(), &info) != 0)
            return usageError(*rootDirectory + ": " + std::strerror(errno));
        if (!S_ISDIR(info.st_mode))
            return usageError(*rootDirectory + ": " + std::strerror(ENOTDIR));
    }

    Root root = rootDirectory ? Root(*rootDirectory) : Root();
    Messages messages;
    std::string report;
    for (auto& entry : collectEntries(root, messages))
        report += formatBlock(entry);
    for (auto& message : messages)
        std::fprintf(stderr, "syslevel: %s\n", message.c_str());

    // A terminal shows the report in its own character set; a file or a
    // pipe gets it as it stands, in code page 437.
    if (isatty(STDOUT_FILENO)) {
        std::setlocale(LC_CTYPE, "");
        report = terminal_text::fromCp437(report);
    }
    if (std::fwrite(report.data(), 1, report.size(), stdout) != report.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "syslevel: cannot write the report: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
