#include "root.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace syslevel {

static constexpr int kMaxLinks = 40;

Root::Root(std::string directory) : m_directory(std::move(directory)), m_below(true) {
    while (!m_directory.empty() && m_directory.back() == '/')
        m_directory.pop_back();
}

static void pushComponents(std::deque<std::string>& queue, std::string_view path) {
    std::deque<std::string> components;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        if (!part.empty() && part != ".")
            components.emplace_back(part);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    queue.insert(queue.begin(), components.begin(), components.end());
}

static std::string readLink(const std::string& path) {
    std::string target(4096, '\0');
    auto length = readlink(path.c_str(), target.data(), target.size());
    target.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return target;
}

std::optional<std::string> Root::hostPath(std::string_view path) const {
    if (isRunningSystem())
        return std::string(path);
    std::deque<std::string> queue;
    pushComponents(queue, path);
    std::string resolved; // below the root, each component behind a '/'
    int links = 0;
    while (!queue.empty()) {
        auto component = std::move(queue.front());
        queue.pop_front();
        if (component == "..") {
            resolved.resize(resolved.empty() ? 0 : resolved.rfind('/'));
            continue;
        }
        auto candidate = resolved + '/' + component;
        struct stat info;
        if (lstat((m_directory + candidate).c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            resolved = std::move(candidate); // a missing one fails when it is opened
            continue;
        }
        if (++links > kMaxLinks)
            return std::nullopt;
        auto target = readLink(m_directory + candidate);
        if (!target.empty() && target.front() == '/')
            resolved.clear();
        pushComponents(queue, target);
    }
    return m_directory + (resolved.empty() ? "/" : resolved);
}

FileText& FileText::operator=(FileText&& other) noexcept {
    std::swap(text, other.text);
    std::swap(error, other.error);
    std::swap(missing, other.missing);
    std::swap(m_mapping, other.m_mapping);
    std::swap(m_length, other.m_length);
    return *this;
}

FileText::~FileText() {
    if (m_mapping)
        munmap(m_mapping, m_length);
}

// Up to length bytes; fewer when the file shrank meanwhile; -1 on an error.
static ssize_t readAll(int fd, char* buffer, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        auto got = ::read(fd, buffer + done, length - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

FileText Root::read(std::string_view path) const {
    FileText result;
    auto host = hostPath(path);
    if (!host) {
        result.error = std::strerror(ELOOP);
        return result;
    }
    // No blocking on a fifo and, below a root, no last-moment link.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (isRunningSystem() ? 0 : O_NOFOLLOW);
    int fd = open(host->c_str(), flags);
    if (fd < 0) {
        result.missing = errno == ENOENT || errno == ENOTDIR;
        result.error = std::strerror(errno);
        return result;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        result.error = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        result.error = std::strerror(EISDIR);
    } else if (!S_ISREG(info.st_mode)) {
        result.error = "not a regular file";
    } else if (info.st_size > 0) {
        // Mapped with its pages already there: the status database and the
        // logs are large, and faulting pages in one by one costs more than
        // the reading itself.
        auto length = static_cast<std::size_t>(info.st_size);
        void* buffer = mmap(nullptr, length, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (buffer == MAP_FAILED) {
            result.error = std::strerror(errno);
        } else {
            result.m_mapping = buffer;
            result.m_length = length;
            auto done = readAll(fd, static_cast<char*>(buffer), length);
            if (done < 0)
                result.error = std::strerror(errno);
            else
                result.text = std::string_view(static_cast<char*>(buffer), std::size_t(done));
        }
    }
    close(fd);
    return result;
}

std::vector<std::string> Root::list(std::string_view path) const {
    std::vector<std::string> names;
    auto host = hostPath(path);
    if (!host)
        return names;
    DIR* dir = opendir(host->c_str());
    if (!dir)
        return names;
    while (auto* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    closedir(dir);
    return names;
}

bool Root::exists(std::string_view path) const {
    auto host = hostPath(path);
    struct stat info;
    return host && stat(host->c_str(), &info) == 0;
}

std::string Root::linkTarget(std::string_view path) const {
    auto slash = path.rfind('/');
    auto parent = hostPath(path.substr(0, slash == std::string_view::npos ? 0 : slash));
    if (!parent)
        return {};
    return readLink(*parent + '/' + std::string(path.substr(slash + 1)));
}

} // namespace syslevel
