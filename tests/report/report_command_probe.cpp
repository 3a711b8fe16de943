// Runs the report command as the program does, keeps a copy of the report
// file as captured.txt (the turn deletes the file when the probe ends),
// then tells which PATH it left behind, so that tests can run it from a
// directory of their choice.
// With "watch", a second thread looks at PATH all the while the command
// runs and tells whether it ever saw another value; with "read", the
// reader follows the command, as in the program; "thread" reads too, with
// a second thread that takes signals as well, its thread id written into
// the file that TID_FILE names.
#include "report.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

std::string pathNow() {
    const char* path = std::getenv("PATH");
    return path ? path : "(unset)";
}

} // namespace

int main(int argc, char** argv) {
    bool watch = argc > 1 && std::strcmp(argv[1], "watch") == 0;
    bool thread = argc > 1 && std::strcmp(argv[1], "thread") == 0;
    bool read = thread || (argc > 1 && std::strcmp(argv[1], "read") == 0);
    if (thread) {
        std::thread([] {
            if (const char* file = std::getenv("TID_FILE"))
                std::ofstream(file) << gettid() << "\n";
            for (;;)
                pause();
        }).detach();
    }
    std::atomic<bool> running{true};
    std::atomic<bool> changed{false};
    std::thread watcher;
    const std::string before = pathNow();
    if (watch) {
        watcher = std::thread([&] {
            while (running.load())
                if (pathNow() != before)
                    changed.store(true);
        });
    }
    runReportCommand();
    {
        std::ifstream report(kReportFileName, std::ios::binary);
        std::ofstream copy("captured.txt", std::ios::binary);
        if (report)
            copy << report.rdbuf();
    }
    if (watch) {
        running.store(false);
        watcher.join();
        if (changed.load())
            std::printf("PATH changed while the command ran\n");
    }
    if (read)
        readReport(componentTable, &componentCount);
    std::printf("%s\n", pathNow().c_str());
    return 0;
}
