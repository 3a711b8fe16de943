// Quindle: shows the installed system components and their service levels
// as a notebook. --help and --version answer on standard output and end
// before anything else happens; every other argument is ignored.
#include "startup.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kHelp =
    "Usage: quindle\n"
    "Shows the installed system components and their service levels as a\n"
    "notebook. It runs syslevel into syslevel.dat, a file of its own in the\n"
    "current directory, reads the report and deletes it; quindle-report shows\n"
    "the same in a terminal.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n";

// The answer to --help or --version, or nullptr when neither is asked for;
// the first of them on the command line counts.
const char* answer(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0)
            return kHelp;
        if (std::strcmp(argv[i], "--version") == 0)
            return "quindle (Quindle) " QUINDLE_VERSION "\n";
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (const char* text = answer(argc, argv))
        return std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    // The reader's lines reach a journal or a pipe as they are written.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    return quindleMain();
}
