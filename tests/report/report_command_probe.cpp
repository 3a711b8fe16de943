// Runs the report command as the program does, then tells which PATH it
// left behind, so that tests can run it from a directory of their choice.
#include "report.h"

#include <cstdio>
#include <cstdlib>

int main() {
    runReportCommand();
    const char* path = std::getenv("PATH");
    std::printf("%s\n", path ? path : "(unset)");
    return 0;
}
