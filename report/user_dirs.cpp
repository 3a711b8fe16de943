// The user's private directories.
#include "user_dirs.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

// Opens and makes directories owned by the effective user with no permission bits for group or
// others. The check in openPrivateDirectory runs on the open descriptor, so the directory tested
// is the one the caller goes on to use; the runtime lookup and the making of new directories both
// end in it, while the temporary base is opened without it. New descriptors pass through
// aboveStandardStreams, which moves 0 to 2 up to 3 or higher, and the caller must close what it
// gets.
int aboveStandardStreams(int fd) {
    if (fd < 0 || fd > STDERR_FILENO)
        return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    // close may change errno, so the duplication's error is kept across it.
    int error = errno;
    close(fd);
    errno = error;
    return moved;
}

int openPrivateDirectory(int dir, const char* name) {
    int fd =
        aboveStandardStreams(openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd < 0)
        return -1;
    struct stat st;
    // Mode 0700 passes; 0750 leaves 050 under the mask and is refused.
    if (fstat(fd, &st) == 0 && st.st_uid == geteuid() && (st.st_mode & 077) == 0)
        return fd;
    close(fd);
    errno = EPERM;
    return -1;
}

int openRuntimeDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return -1;
    // The variable's own path may pass through links; what counts is the
    // directory reached, checked by its descriptor.
    int fd = aboveStandardStreams(open(runtime, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd < 0)
        return -1;
    // Opening "." from the descriptor applies the owner and mode check without O_NOFOLLOW refusing
    // a link at the end of the path.
    int checked = openPrivateDirectory(fd, ".");
    close(fd);
    return checked;
}

int openTemporaryBase() {
    const char* tmp = std::getenv("TMPDIR");
    if (!tmp || tmp[0] != '/')
        tmp = "/tmp";
    // O_PATH needs no read permission on the directory, and the descriptor still serves as a base
    // for the *at calls.
    return aboveStandardStreams(open(tmp, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

std::string randomSuffix() {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Unpredictable enough where getrandom is missing: a name taken is
        // only tried again.
        unsigned seed = static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr));
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(rand_r(&seed));
    }
    std::string suffix;
    for (unsigned char byte : bytes)
        suffix += kChars[byte % (sizeof kChars - 1)];
    return suffix;
}

int makePrivateDirectory(int base, const std::string& prefix, std::string& made) {
    for (int tries = 0; tries < 100; ++tries) {
        std::string name = prefix + randomSuffix();
        if (mkdirat(base, name.c_str(), 0700) != 0) {
            // Only a name already taken is worth another suffix; other errors would recur.
            if (errno == EEXIST)
                continue;
            return -1;
        }
        int fd = openPrivateDirectory(base, name.c_str());
        if (fd >= 0)
            made = name;
        return fd;
    }
    errno = EEXIST;
    return -1;
}
