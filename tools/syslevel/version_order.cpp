// Debian's version ordering, by dpkg itself. `dpkg --compare-versions` runs
// as a program of its own: dpkg's library is under the GPL and syslevel is
// not, so it is asked, never linked.
#include "syslevel.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace syslevel {

// Whether dpkg answers "a relation b" with yes (exit 0) or no (exit 1);
// nothing when it cannot be asked or refuses a version (exit 2).
static std::optional<bool> dpkgSays(const std::string& a, const char* relation,
                                    const std::string& b) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                         0);
    std::string command = "dpkg", option = "--compare-versions", verb = relation;
    char* argv[] = {command.data(),
                    option.data(),
                    const_cast<char*>(a.c_str()),
                    verb.data(),
                    const_cast<char*>(b.c_str()),
                    nullptr};
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, "dpkg", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

// A version dpkg could take as one argument: not empty, no option, no NUL.
static bool passable(std::string_view version) {
    return !version.empty() && version.front() != '-' &&
           version.find('\0') == std::string_view::npos;
}

std::optional<int> compareDebianVersions(std::string_view a, std::string_view b) {
    if (!passable(a) || !passable(b))
        return std::nullopt;
    std::string textA(a), textB(b);
    auto less = dpkgSays(textA, "lt", textB);
    if (!less)
        return std::nullopt;
    if (*less)
        return -1;
    auto greater = dpkgSays(textA, "gt", textB);
    if (!greater)
        return std::nullopt;
    return *greater ? 1 : 0;
}

} // namespace syslevel
