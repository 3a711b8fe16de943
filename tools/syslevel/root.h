// The files of the system being reported on: the running one, or another one
// (a container, a mounted image) below a root directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace syslevel {

// A file's whole content, owned for as long as this lives.
class FileText {
  public:
    FileText() = default;
    FileText(FileText&& other) noexcept { *this = std::move(other); }
    FileText& operator=(FileText&& other) noexcept;
    ~FileText();

    std::string_view text;
    std::string error; // empty when the file was read
    bool missing = false;

  private:
    friend class Root;
    void* m_mapping = nullptr;
    std::size_t m_length = 0;
};

class Root {
  public:
    // The running system's own files.
    Root() = default;
    // The files of a system below directory.
    explicit Root(std::string directory);

    bool isRunningSystem() const { return !m_below; }

    // Where path of the reported system lies on this machine. Below a root,
    // symbolic links are followed as that system would follow them: absolute
    // targets and ".." stay inside the root. Empty when the links loop.
    std::optional<std::string> hostPath(std::string_view path) const;

    // Whole content of a regular file, read at once.
    FileText read(std::string_view path) const;

    // Names in a directory, without "." and "..".
    std::vector<std::string> list(std::string_view path) const;

    bool exists(std::string_view path) const;

    // The final link of path, when it is one; empty otherwise.
    std::string linkTarget(std::string_view path) const;

  private:
    std::string m_directory; // without a trailing '/'
    bool m_below = false;
};

} // namespace syslevel
