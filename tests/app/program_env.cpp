/*
 * Changes process-wide state for one test, namely the current directory, PATH and the
 * QUINDLE_TEST_ variables. SetUp saves the directory and PATH before it touches them, because
 * TearDown restores them from those copies.
 */
#include "program_env.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

void ProgramEnv::SetUp() {
    oldDir = fs::current_path();
    const char* path = std::getenv("PATH");
    oldPath = path ? path : "";
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/quindle-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    workDir = pattern;
    fs::current_path(workDir);
    setenv("PATH", (fixture("") + ":" + oldPath).c_str(), 1);
    unsetenv("QUINDLE_TEST_REPORT");
    unsetenv("QUINDLE_TEST_DELAY");
}

void ProgramEnv::TearDown() {
    // The directory is left before it is removed; a failed removal does not fail the test.
    fs::current_path(oldDir);
    setenv("PATH", oldPath.c_str(), 1);
    std::error_code ignored;
    fs::remove_all(workDir, ignored);
}

void ProgramEnv::useReport(const std::string& name) {
    if (name.empty())
        unsetenv("QUINDLE_TEST_REPORT");
    else
        setenv("QUINDLE_TEST_REPORT", fixture(name).c_str(), 1);
}

std::string ProgramEnv::fixture(const std::string& name) const {
    return std::string(QUINDLE_APP_FIXTURES) + "/" + name;
}

bool ProgramEnv::reportFileExists() const {
    return fs::exists(fs::path(workDir) / "syslevel.dat") ||
           fs::exists(fs::path(workDir) / "SYSLEVEL.DAT");
}
