// The whole-file readers of dnf.rpm.log, zypper's history and pacman.log,
// and the changes since a date from them, on arbitrary bytes below a root.
#include "family_priors.h"
#include "fuzz_support.h"
#include "logged_changes.h"
#include "pacman.h"
#include "rpm_history.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One instance lasts the whole process, so the directories are made once and each input only
// rewrites the logs; the process id in the name keeps parallel fuzzers out of each other's files.
struct FuzzRoot {
    fs::path dir;
    FuzzRoot() {
        dir = fs::temp_directory_path() / ("fuzz-family-files-" + std::to_string(getpid()));
        // Opening an output stream creates no directories, so this must come before the first
        // write; it also makes var/log, where the other two logs go.
        fs::create_directories(dir / "var/log/zypp");
        fs::create_directories(dir / "var/lib/pacman/local");
    }
    ~FuzzRoot() { fs::remove_all(dir); }
    // Opening truncates, so nothing of a longer earlier input remains, and the temporary stream
    // closes at the end of the statement, before a reader opens the file.
    void write(const char* path, std::string_view text) {
        std::ofstream(dir / path, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
    }
};

void checkChanges(const syslevel::LoggedChanges& logged) {
    for (auto& change : logged.changes) {
        // Either side may be missing, but not both.
        FUZZ_CHECK(change.before || change.after, "a change of nothing");
        FUZZ_CHECK(!change.when.empty(), "a logged change without its time");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static FuzzRoot fuzzRoot;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    fuzzRoot.write("var/log/dnf.rpm.log", text);
    fuzzRoot.write("var/log/zypp/history", text);
    fuzzRoot.write("var/log/pacman.log", text);
    syslevel::Root root(fuzzRoot.dir.string());

    syslevel::Problems problems;
    for (auto* read : {&syslevel::readDnfRpmLogs, &syslevel::readZyppHistory}) {
        // Fresh for each reader, so a prior found in one log cannot show up in the other's check.
        syslevel::PriorLevels priors;
        auto glibc = priors.want("glibc", "x86_64", "2.38-16.fc39");
        (*read)(root, priors, problems);
        // An empty prior passes too, since arbitrary bytes seldom record this package.
        FUZZ_CHECK(priors.prior(glibc).size() <= 512, "a prior of %zu bytes",
                   priors.prior(glibc).size());
    }
    syslevel::PriorLevels priors;
    priors.want("glibc", "", "2.39-1");
    syslevel::readPacmanLog(root, priors, problems);

    // pacman's log below a root with a pacman database, dnf's without.
    checkChanges(syslevel::loggedChanges(root, "1970-01-01 00:00:00"));
    return 0;
}
