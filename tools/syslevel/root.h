// The files of the system being reported on: the running one, or another one
// (a container, a mounted image) below a root directory.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace syslevel {

// A regular file opened for reading, closed with this.
class OpenFile {
  public:
    OpenFile() = default;
    OpenFile(OpenFile&& other) noexcept { *this = std::move(other); }
    OpenFile& operator=(OpenFile&& other) noexcept;
    ~OpenFile();

    bool isOpen() const { return m_fd >= 0; }
    // Hands the descriptor over; the caller closes it.
    int release();

    std::string error; // empty when the file is open
    bool missing = false;

  private:
    friend class Root;
    int m_fd = -1;
};

// The beginning of a file, at most the bytes asked for.
struct FileText {
    std::string text;
    std::string error; // empty when the file was read
    bool missing = false;
};

class Root {
  public:
    // The running system's own files.
    Root() = default;
    // The files of a system below directory.
    explicit Root(const std::string& directory);
    Root(Root&& other) noexcept;
    Root& operator=(Root&& other) noexcept;
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;
    ~Root();

    bool isRunningSystem() const { return !m_below; }

    // How paths below a root are resolved: by the kernel (openat2 with
    // RESOLVE_IN_ROOT) where it can, else by a walk of directory
    // descriptors. Either way symbolic links are followed as that system
    // would follow them, absolute targets and ".." stay inside the root,
    // and nothing that changes during the run leads out of it.
    enum class Resolver { Kernel, Walk };
    void setResolver(Resolver resolver) { m_resolver = resolver; }

    // A regular file, opened for reading; never a fifo or a device.
    OpenFile open(std::string_view path) const;

    // At most maxBytes of a regular file.
    FileText read(std::string_view path, std::size_t maxBytes = 1 << 16) const;

    // Names in a directory, without "." and "..".
    std::vector<std::string> list(std::string_view path) const;
    // Each name in a directory in turn, so that a directory of any size
    // costs no memory.
    void forEachName(std::string_view path,
                     const std::function<void(std::string_view)>& take) const;

    bool exists(std::string_view path) const;

    // The final link of path, when it is one; empty otherwise.
    std::string linkTarget(std::string_view path) const;

    // A descriptor for path opened with flags, or -1 with errno set.
    int openPath(std::string_view path, int flags) const;

  private:
    int reopen(int pathFd, std::string_view path, const struct stat& checked) const;
    int openByKernel(std::string_view path, int flags) const;
    int openByWalk(std::string_view path, int flags) const;

    int m_rootFd = -1;
    bool m_below = false;
    Resolver m_resolver = Resolver::Kernel;
};

// The lines of a file, plain or gzip-compressed, read in chunks of a fixed
// size: a line longer than a chunk is cut to the chunk, so memory stays
// bounded whatever the file holds. At most maxBytes (after decompression)
// are read, so that neither a sparse file nor a compressed bomb keeps the
// command reading for minutes; reaching it is an error naming the cut.
class LineReader {
  public:
    static constexpr std::size_t kChunk = 1 << 16;
    // No status database or log of a real system comes near this.
    static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

    explicit LineReader(OpenFile file, std::size_t maxBytes = kMaxBytes);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its line feed; valid until the next call.
    // False at the end of the file or on a read error.
    bool next(std::string_view& line);

    std::string error; // a read error, a fault in the compressed data, or the cut
    std::size_t cutLines = 0;
    std::size_t bytesRead() const { return m_read; }

  private:
    bool fill();

    std::size_t m_max = kMaxBytes, m_read = 0;
    void* m_gz = nullptr;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0, m_end = 0;
    bool m_eof = false, m_skipping = false;
};

} // namespace syslevel
