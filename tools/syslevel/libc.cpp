#include "sources.h"

#include <gnu/libc-version.h>

namespace syslevel {

// libc.so.6 in the usual library folders, multiarch ones included.
static std::string findLibc(const Root& root) {
    std::vector<std::string> folders;
    for (const char* base : {"/lib", "/usr/lib"})
        for (auto& name : root.list(base))
            if (name.find("-linux-") != std::string::npos)
                folders.push_back(std::string(base) + '/' + name);
    for (const char* folder : {"/lib64", "/usr/lib64", "/lib", "/usr/lib"})
        folders.emplace_back(folder);
    for (auto& folder : folders)
        if (root.exists(folder + "/libc.so.6"))
            return folder + "/libc.so.6";
    return {};
}

static std::string_view digitsAndDots(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.'))
        ++end;
    while (end > 0 && text[end - 1] == '.')
        --end;
    return text.substr(0, end);
}

// The version glibc prints about itself: "... release version 2.36."
static std::string_view embeddedVersion(std::string_view binary) {
    static constexpr std::string_view marker = "release version ";
    auto at = binary.find(marker);
    return at == std::string_view::npos ? std::string_view()
                                        : digitsAndDots(binary.substr(at + marker.size()));
}

// The distribution's build of it: "GNU C Library (Debian GLIBC 2.36-9+deb12u3)".
static std::string_view distributionVersion(std::string_view binary) {
    static constexpr std::string_view marker = "GNU C Library (";
    auto at = binary.find(marker);
    if (at == std::string_view::npos)
        return {};
    auto inside = binary.substr(at + marker.size(), 80);
    auto close = inside.find(')');
    if (close == std::string_view::npos)
        return {};
    inside = inside.substr(0, close);
    auto blank = inside.rfind(' ');
    return blank == std::string_view::npos ? inside : inside.substr(blank + 1);
}

// The running system's C library tells its own version; another system's is
// read from the library: the name it links to (libc-2.31.so) or the version
// text inside it.
std::optional<Entry> libcEntry(const Root& root, Messages& messages) {
    Entry entry;
    entry.file = findLibc(root);
    FileText binary;
    if (!entry.file.empty())
        binary = root.read(entry.file);
    if (root.isRunningSystem()) {
        entry.version = gnu_get_libc_version();
        if (entry.file.empty())
            entry.file = "libc.so.6";
    } else if (entry.file.empty()) {
        messages.emplace_back("no C library (libc.so.6) found");
        return std::nullopt;
    } else {
        auto target = root.linkTarget(entry.file);
        auto slash = target.rfind('/');
        auto name = std::string_view(target).substr(slash == std::string::npos ? 0 : slash + 1);
        if (name.starts_with("libc-") && name.ends_with(".so"))
            entry.version = digitsAndDots(name.substr(5));
        if (entry.version.empty() && !binary.error.empty()) {
            messages.push_back(entry.file + ": " + binary.error);
            return std::nullopt;
        }
        if (entry.version.empty())
            entry.version = embeddedVersion(binary.text);
        if (entry.version.empty()) {
            messages.push_back(entry.file + ": no glibc version found");
            return std::nullopt;
        }
    }
    entry.description = "GNU C Library";
    entry.kind = "system-C-library";
    entry.tag = "glibc " + entry.version;
    entry.id = "glibc";
    entry.type = "LC";
    entry.current = distributionVersion(binary.text);
    if (entry.current.empty())
        entry.current = entry.version;
    entry.prior = "none";
    return entry;
}

} // namespace syslevel
