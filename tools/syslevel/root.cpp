#include "root.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <zlib.h>

namespace syslevel {

static constexpr int kMaxLinks = 40;

Root::Root(const std::string& directory) : m_below(true) {
    m_rootFd = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

Root::Root(Root&& other) noexcept {
    *this = std::move(other);
}

Root& Root::operator=(Root&& other) noexcept {
    std::swap(m_rootFd, other.m_rootFd);
    std::swap(m_below, other.m_below);
    std::swap(m_resolver, other.m_resolver);
    return *this;
}

Root::~Root() {
    if (m_rootFd >= 0)
        close(m_rootFd);
}

// The components of a path, without empty ones and ".".
static std::deque<std::string> components(std::string_view path) {
    std::deque<std::string> parts;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        if (!part.empty() && part != ".")
            parts.emplace_back(part);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return parts;
}

// Whether a path asks for a directory at its end: "a/", "a/.".
static bool endsInDirectory(std::string_view path) {
    return path.ends_with("/") || path.ends_with("/.") || path == ".";
}

// The target of the link name in directory dir ("" for the link that dir
// itself is); nothing when it is no link.
static std::optional<std::string> linkAt(int dir, const char* name) {
    std::string target(4096, '\0');
    auto length = readlinkat(dir, name, target.data(), target.size());
    if (length < 0)
        return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    return target;
}

int Root::openByKernel(std::string_view path, int flags) const {
#ifdef SYS_openat2
    // Whether this kernel has openat2; learnt at the first call.
    static bool kernelHasIt = true;
    if (kernelHasIt) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags);
        how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
        std::string relative(path);
        if (relative.empty())
            relative = "/";
        for (int attempt = 0; attempt < 8; ++attempt) {
            auto fd = syscall(SYS_openat2, m_rootFd, relative.c_str(), &how, sizeof how);
            if (fd >= 0)
                return static_cast<int>(fd);
            if (errno == EAGAIN || errno == EINTR)
                continue; // a rename raced the lookup: the kernel asks to try again
            if (errno != ENOSYS && errno != EPERM)
                return -1;
            break;
        }
        if (errno != EAGAIN && errno != EINTR)
            kernelHasIt = false; // no openat2 here, or a filter forbids it
    }
#endif
    return openByWalk(path, flags);
}

// One component at a time from the root's descriptor: each step opens the
// next component relative to the directory reached so far, without
// following it; a link is read and its target walked in the same way, from
// the root when it is absolute. ".." goes back to the directory the walk
// came from, never above the root. No path is ever looked up twice, so a
// directory swapped for a link meanwhile is seen as that link.
int Root::openByWalk(std::string_view path, int flags) const {
    std::vector<int> dirs{fcntl(m_rootFd, F_DUPFD_CLOEXEC, 0)};
    auto closeAll = [&](int keep) {
        int saved = errno;
        for (int fd : dirs)
            if (fd >= 0 && fd != keep)
                close(fd);
        errno = saved;
        return keep;
    };
    if (dirs.back() < 0)
        return -1;
    auto queue = components(path);
    bool directory = endsInDirectory(path);
    int links = 0;
    auto follow = [&](const std::string& target) {
        if (queue.empty() && endsInDirectory(target))
            directory = true;
        if (++links > kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        if (!target.empty() && target.front() == '/') {
            closeAll(-1);
            dirs.assign(1, fcntl(m_rootFd, F_DUPFD_CLOEXEC, 0));
            if (dirs.back() < 0)
                return false;
        }
        auto parts = components(target);
        queue.insert(queue.begin(), parts.begin(), parts.end());
        return true;
    };
    while (!queue.empty()) {
        auto part = std::move(queue.front());
        queue.pop_front();
        if (part == "..") {
            if (dirs.size() > 1) {
                close(dirs.back());
                dirs.pop_back();
            }
            continue;
        }
        int here = dirs.back();
        if (queue.empty()) {
            int fd = openat(here, part.c_str(),
                            flags | O_NOFOLLOW | O_CLOEXEC | (directory ? O_DIRECTORY : 0));
            struct stat info;
            if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISLNK(info.st_mode)))
                return closeAll(fd);
            if (fd >= 0)
                close(fd); // O_PATH opens a link itself: follow it as any other
            else if (errno != ELOOP && errno != ENOTDIR && errno != EMLINK)
                return closeAll(-1);
            int saved = errno;
            auto target = linkAt(here, part.c_str());
            if (!target) {
                errno = saved;
                return closeAll(-1);
            }
            if (!follow(*target))
                return closeAll(-1);
            continue;
        }
        int fd = openat(here, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat info;
        if (fd < 0 || fstat(fd, &info) != 0) {
            if (fd >= 0)
                close(fd);
            return closeAll(-1);
        }
        if (S_ISLNK(info.st_mode)) {
            auto target = linkAt(fd, "");
            close(fd);
            if (!target || !follow(*target))
                return closeAll(-1);
            continue;
        }
        if (!S_ISDIR(info.st_mode)) {
            close(fd);
            errno = ENOTDIR;
            return closeAll(-1);
        }
        dirs.push_back(fd);
    }
    // The path names a directory reached already (the root itself, or one
    // behind ".."): open it anew from there.
    int fd = openat(dirs.back(), ".", flags | O_CLOEXEC);
    return closeAll(fd);
}

int Root::openPath(std::string_view path, int flags) const {
    if (path.find('\0') != std::string_view::npos) {
        errno = ENOENT; // no file has such a name
        return -1;
    }
    if (isRunningSystem())
        return ::open(std::string(path).c_str(), flags | O_CLOEXEC);
    if (m_rootFd < 0) {
        errno = EBADF;
        return -1;
    }
    return m_resolver == Resolver::Kernel ? openByKernel(path, flags | O_CLOEXEC)
                                          : openByWalk(path, flags);
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    std::swap(error, other.error);
    std::swap(missing, other.missing);
    std::swap(m_fd, other.m_fd);
    return *this;
}

OpenFile::~OpenFile() {
    if (m_fd >= 0)
        close(m_fd);
}

int OpenFile::release() {
    int fd = m_fd;
    m_fd = -1;
    return fd;
}

// Opens again, for reading, the file an O_PATH descriptor stands for: the
// same file, whatever its name now names. Without /proc the name is looked
// up once more, and the file must still be the one that was checked.
int Root::reopen(int pathFd, std::string_view path, const struct stat& checked) const {
    auto self = "/proc/self/fd/" + std::to_string(pathFd);
    int fd = ::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR))
        return fd;
    fd = openPath(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    struct stat info;
    if (fd >= 0 &&
        (fstat(fd, &info) != 0 || info.st_dev != checked.st_dev || info.st_ino != checked.st_ino)) {
        close(fd);
        errno = EAGAIN; // replaced meanwhile
        return -1;
    }
    return fd;
}

OpenFile Root::open(std::string_view path) const {
    OpenFile file;
    // Looked at first without opening it: a device, a fifo or a socket is
    // refused before anything could open it.
    int pathFd = openPath(path, O_PATH);
    if (pathFd < 0) {
        file.missing = errno == ENOENT || errno == ENOTDIR;
        file.error = std::strerror(errno);
        return file;
    }
    struct stat info;
    if (fstat(pathFd, &info) != 0) {
        file.error = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        file.error = std::strerror(EISDIR);
    } else if (!S_ISREG(info.st_mode)) {
        file.error = "not a regular file";
    } else {
        int fd = reopen(pathFd, path, info);
        if (fd >= 0)
            file.m_fd = fd;
        else
            file.error = std::strerror(errno);
    }
    close(pathFd);
    return file;
}

FileText Root::read(std::string_view path, std::size_t maxBytes) const {
    FileText result;
    auto file = open(path);
    result.error = file.error;
    result.missing = file.missing;
    if (!file.isOpen())
        return result;
    result.text.resize(maxBytes);
    std::size_t done = 0;
    while (done < maxBytes) {
        auto got = ::read(file.m_fd, result.text.data() + done, maxBytes - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.error = std::strerror(errno);
            break;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    result.text.resize(done);
    return result;
}

void Root::forEachName(std::string_view path,
                       const std::function<void(std::string_view)>& take) const {
    int fd = openPath(path, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    while (auto* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            take(name);
    }
    closedir(dir);
}

std::vector<std::string> Root::list(std::string_view path) const {
    std::vector<std::string> names;
    forEachName(path, [&](std::string_view name) { names.emplace_back(name); });
    return names;
}

bool Root::exists(std::string_view path) const {
    int fd = openPath(path, O_PATH);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

std::string Root::linkTarget(std::string_view path) const {
    auto slash = path.rfind('/');
    auto parent = path.substr(0, slash == std::string_view::npos ? 0 : slash);
    auto name = std::string(path.substr(slash == std::string_view::npos ? 0 : slash + 1));
    int dir = openPath(parent.empty() ? "/" : parent, O_PATH | O_DIRECTORY);
    if (dir < 0)
        return {};
    auto target = linkAt(dir, name.c_str());
    close(dir);
    return target ? *target : std::string();
}

LineReader::LineReader(OpenFile file, std::size_t maxBytes) : m_max(maxBytes) {
    int fd = file.release();
    if (fd < 0) {
        m_eof = true;
        return;
    }
    m_gz = gzdopen(fd, "rb");
    if (!m_gz) {
        close(fd);
        error = std::strerror(ENOMEM);
        m_eof = true;
        return;
    }
    gzbuffer(static_cast<gzFile>(m_gz), kChunk);
    m_buffer.resize(kChunk);
}

LineReader::~LineReader() {
    if (m_gz)
        gzclose(static_cast<gzFile>(m_gz));
}

// Moves what is left to the front and reads more behind it.
bool LineReader::fill() {
    if (m_eof)
        return false;
    std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
    m_end -= m_begin;
    m_begin = 0;
    if (m_read >= m_max) {
        m_eof = true;
        error = "read no further than its first " + std::to_string(m_max >> 20) + " MiB";
        return false;
    }
    auto gz = static_cast<gzFile>(m_gz);
    auto room = std::min(kChunk - m_end, m_max - m_read);
    int got = gzread(gz, m_buffer.data() + m_end, static_cast<unsigned>(room));
    if (got <= 0) {
        // A compressed file cut short ends without a read error of its own.
        m_eof = true;
        int code = Z_OK;
        const char* message = gzerror(gz, &code);
        if (code != Z_OK)
            error = code == Z_ERRNO ? std::strerror(errno) : message;
        if (error.starts_with("<fd:") && error.find(">: ") != std::string::npos)
            error.erase(0, error.find(">: ") + 3); // zlib names the file by its descriptor
        return false;
    }
    m_end += static_cast<std::size_t>(got);
    m_read += static_cast<std::size_t>(got);
    return true;
}

bool LineReader::next(std::string_view& line) {
    for (;;) {
        auto* start = m_buffer.data() + m_begin;
        auto* newline = static_cast<char*>(std::memchr(start, '\n', m_end - m_begin));
        if (newline) {
            std::size_t length = static_cast<std::size_t>(newline - start);
            m_begin += length + 1;
            if (m_skipping) {
                m_skipping = false;
                continue;
            }
            line = std::string_view(start, length);
            return true;
        }
        if (m_end - m_begin == kChunk) {
            // A line longer than a chunk: its first chunk, the rest skipped.
            m_begin = m_end;
            if (m_skipping)
                continue;
            m_skipping = true;
            ++cutLines;
            line = std::string_view(start, kChunk);
            return true;
        }
        if (!fill()) {
            if (m_begin == m_end || m_skipping)
                return false;
            line = std::string_view(m_buffer.data() + m_begin, m_end - m_begin);
            m_begin = m_end;
            return true;
        }
    }
}

} // namespace syslevel
