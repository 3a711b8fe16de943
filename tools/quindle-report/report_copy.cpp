#include "report_copy.h"

#include "report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string errorText(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

bool readWhole(const std::string& path, std::string& bytes, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = errorText("cannot read " + path);
        return false;
    }
    char chunk[8192];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.append(chunk, got);
    bool failed = std::ferror(file) != 0;
    if (failed)
        error = errorText("cannot read " + path);
    std::fclose(file);
    return !failed;
}

bool writeWhole(const std::string& path, const std::string& bytes, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = errorText("cannot write " + path);
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) {
        error = errorText("cannot write " + path);
        return false;
    }
    return true;
}

std::string makeTempDir(std::string& error) {
    const char* root = std::getenv("TMPDIR");
    std::string pattern = std::string(root && *root ? root : "/tmp") + "/quindle-report-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        error = errorText("cannot make a temporary directory in " +
                          pattern.substr(0, pattern.rfind('/')));
        return {};
    }
    return pattern;
}

// Runs the reader with the temporary directory as the current directory,
// since the reader works on the report file there.
bool readIn(const std::string& dir, std::string& error) {
    int saved = open(".", O_RDONLY | O_DIRECTORY);
    if (saved < 0 || chdir(dir.c_str()) != 0) {
        error = errorText("cannot change to " + dir);
        if (saved >= 0)
            close(saved);
        return false;
    }
    readReport(componentTable, &componentCount);
    bool back = fchdir(saved) == 0;
    if (!back)
        error = errorText("cannot change back from " + dir);
    close(saved);
    return back;
}

} // namespace

bool readReportCopy(const std::string& path, std::string& error) {
    std::string bytes;
    if (!readWhole(path, bytes, error))
        return false;
    std::string dir = makeTempDir(error);
    if (dir.empty())
        return false;
    std::string copy = dir + "/" + kReportFileName;
    bool done = writeWhole(copy, bytes, error) && readIn(dir, error);
    // The reader normally deletes the copy; make sure nothing stays behind.
    unlink(copy.c_str());
    rmdir(dir.c_str());
    return done;
}
