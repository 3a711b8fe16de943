#include "root.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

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

OpenFile Root::open(std::string_view path) const {
    OpenFile file;
    auto host = hostPath(path);
    if (!host) {
        file.error = std::strerror(ELOOP);
        return file;
    }
    // No blocking on a fifo and, below a root, no last-moment link.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (isRunningSystem() ? 0 : O_NOFOLLOW);
    int fd = ::open(host->c_str(), flags);
    if (fd < 0) {
        file.missing = errno == ENOENT || errno == ENOTDIR;
        file.error = std::strerror(errno);
        return file;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        file.error = std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        file.error = std::strerror(EISDIR);
    } else if (!S_ISREG(info.st_mode)) {
        file.error = "not a regular file";
    } else {
        file.m_fd = fd;
        return file;
    }
    close(fd);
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

LineReader::LineReader(OpenFile file) {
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
    auto gz = static_cast<gzFile>(m_gz);
    int got = gzread(gz, m_buffer.data() + m_end, static_cast<unsigned>(kChunk - m_end));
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
