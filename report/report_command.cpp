// The report command: runs the syslevel command through the shell so that
// its report lands in the report file of the current directory.
#include "report.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The directory of the running executable, where our own syslevel is
// installed; empty when it cannot be told.
std::string executableDirectory() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    std::string exe(path, static_cast<std::size_t>(length));
    std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string systemDefaultPath() {
    std::size_t size = confstr(_CS_PATH, nullptr, 0);
    if (size == 0)
        return "/bin:/usr/bin";
    std::string path(size, '\0');
    confstr(_CS_PATH, path.data(), size);
    path.resize(size - 1);
    return path;
}

std::optional<std::string> currentPath() {
    const char* path = std::getenv("PATH");
    if (!path)
        return std::nullopt;
    return std::string(path);
}

// The user's PATH comes first, so a syslevel of the user's own wins; ours
// is only the last place searched.
std::string pathWithDirectory(const std::optional<std::string>& path, const std::string& dir) {
    std::string base = path ? *path : systemDefaultPath();
    if (base.empty())
        return dir;
    return base + ":" + dir;
}

void restorePath(const std::optional<std::string>& path) {
    if (path)
        setenv("PATH", path->c_str(), 1);
    else
        unsetenv("PATH");
}

// The shell's redirection writes through whatever already has the report
// file's name: the target of a link, the other names of a hard-linked
// file, a FIFO it would block on. The reader deletes that name at the end
// in any case, so it is removed first and the command writes a fresh
// file. A directory is the user's and is left to the shell.
void removeOldReportFile() {
    struct stat st;
    if (lstat(kReportFileName, &st) != 0 || S_ISDIR(st.st_mode))
        return;
    bool regular = S_ISREG(st.st_mode);
    if (unlink(kReportFileName) == 0 && !regular)
        std::fprintf(stderr, "%s was not a regular file; removed it before the report.\n",
                     kReportFileName);
}

} // namespace

void runReportCommand() {
    removeOldReportFile();
    std::string dir = executableDirectory();
    // A directory holding a colon cannot stand in PATH as one entry.
    if (dir.empty() || dir.find(':') != std::string::npos) {
        std::system(kReportCommandLine);
        return;
    }
    std::optional<std::string> saved = currentPath();
    setenv("PATH", pathWithDirectory(saved, dir).c_str(), 1);
    std::system(kReportCommandLine);
    restorePath(saved);
}
