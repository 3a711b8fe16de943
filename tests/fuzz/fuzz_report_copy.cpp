// The copy step of quindle-report: reading a report through its private
// copy gives the very table that reading the report itself gives, and
// leaves nothing behind.
#include "fuzz_support.h"
#include "report.h"
#include "report_copy.h"

#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <string>

namespace {

// Keeps the result of the first read, because the second read fills the same global table again.
Component copied[kComponentSlots];

// A directory that can't be opened counts as not empty, so a removed "tmp" fails the check as
// well.
bool emptyDir(const char* path) {
    DIR* dir = opendir(path);
    if (!dir)
        return false;
    int entries = 0;
    // The entries "." and ".." are listed for the directory itself and its parent, so they are not
    // counted.
    while (dirent* entry = readdir(dir))
        entries += std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0;
    closedir(dir);
    return entries == 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The work directory must be entered first: "tmp" is created relative to it, and TMPDIR is
    // built from the current path.
    enterPrivateWorkDir();
    silenceStdout();
    std::filesystem::create_directory("tmp");
    setenv("TMPDIR", (std::filesystem::current_path() / "tmp").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    writeFileOrDie("input.dat", data, size);
    // The table is cleared before either read, so entries of an earlier input can't pass for new
    // ones, and bytes that no read writes compare equal.
    std::memset(componentTable, 0, sizeof componentTable);
    std::string error;
    FUZZ_CHECK(readReportCopy("input.dat", error), "the copy failed: %s", error.c_str());
    uint16_t copiedCount = componentCount;
    std::memcpy(copied, componentTable, sizeof copied);
    FUZZ_CHECK(emptyDir("tmp"), "the copy's directory was left behind");
    FUZZ_CHECK(fileExists("input.dat"), "the report itself is gone");

    // readReport is given no file name, so the same bytes are stored under kReportFileName, and
    // only after the copy has been read and checked.
    writeFileOrDie(kReportFileName, data, size);
    std::memset(componentTable, 0, sizeof componentTable);
    readReport(componentTable, &componentCount);
    FUZZ_CHECK(componentCount == copiedCount, "%u components through the copy, %u directly",
               copiedCount, componentCount);
    // Entries are counted from slot 1. The comparison covers whole entries, including bytes behind
    // the end of a text, so both ways of reading must leave those alike too.
    for (int slot = 1; slot <= componentCount; ++slot)
        FUZZ_CHECK(std::memcmp(&copied[slot], &componentTable[slot], sizeof(Component)) == 0,
                   "slot %d differs through the copy", slot);
    return 0;
}
