// rpm's and dnf's SQLite databases on arbitrary bytes, as a second user
// could plant them below a root: read through the read-only file layer,
// refused or read, never written to, never beyond their bounds; dnf's
// history also for the changes since a date.
#include "family_priors.h"
#include "fuzz_support.h"
#include "logged_changes.h"
#include "rpm_history.h"
#include "rpmdb.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// One root for the whole run, removed when the process ends.
struct FuzzRoot {
    fs::path dir;
    FuzzRoot() {
        dir = fs::temp_directory_path() / ("fuzz-rpmdb-" + std::to_string(getpid()));
        fs::create_directories(dir / "usr/lib/sysimage/rpm");
        fs::create_directories(dir / "var/lib/dnf");
    }
    ~FuzzRoot() { fs::remove_all(dir); }
    void write(const char* path, const uint8_t* data, std::size_t size) {
        std::ofstream(dir / path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static FuzzRoot fuzzRoot;
    fuzzRoot.write("usr/lib/sysimage/rpm/rpmdb.sqlite", data, size);
    fuzzRoot.write("var/lib/dnf/history.sqlite", data, size);
    syslevel::Root root(fuzzRoot.dir.string());

    auto file = syslevel::findRpmDatabase(root);
    std::string error;
    if (auto db = syslevel::RpmDatabase::open(root, file, error)) {
        auto glibc = db->named("glibc");
        FUZZ_CHECK(glibc.size() <= syslevel::kMaxPerRpmName, "%zu of one name", glibc.size());
        for (auto& package : glibc)
            FUZZ_CHECK(package.name == "glibc", "another name: %s", shown(package.name).c_str());
        db->providing("system-release");
        auto all = db->all(64);
        FUZZ_CHECK(all.size() <= 64, "%zu packages of at most 64", all.size());
    } else {
        FUZZ_CHECK(!error.empty(), "a database refused without a reason");
    }

    syslevel::PriorLevels priors;
    auto glibc = priors.want("glibc", "x86_64", "2.38-16.fc39");
    syslevel::Problems problems;
    syslevel::readDnfHistory(root, priors, problems);
    FUZZ_CHECK(priors.prior(glibc).size() <= 512, "a prior of %zu bytes",
               priors.prior(glibc).size());

    // The changes dnf's history holds since a date, from the same bytes.
    for (auto& change : syslevel::loggedChanges(root, "1970-01-02 00:00:00").changes)
        FUZZ_CHECK(change.before || change.after, "a change of nothing");
    return 0;
}
