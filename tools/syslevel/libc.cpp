#include "component_kinds.h"
#include "sources.h"

#include <cstring>
#include <gnu/libc-version.h>
#include <unistd.h>

namespace syslevel {

// libc.so.6 in the usual library folders, multiarch ones included.
static std::string findLibc(const Root& root) {
    std::vector<std::string> folders;
    for (const char* base : {"/lib", "/usr/lib"})
        root.forEachName(base, [&](std::string_view name) {
            if (name.find("-linux-") != std::string_view::npos && folders.size() < 16)
                folders.push_back(std::string(base) + '/' + std::string(name));
        });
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

// The texts glibc carries about itself, found by reading the library in
// chunks: "... release version 2.36." and "GNU C Library (Debian GLIBC
// 2.36-9+deb12u3)". Each holds up to kAfter bytes behind its marker.
struct LibcTexts {
    std::string release, build;
    std::string error;
};

static constexpr std::size_t kAfter = 80;

static void findIn(std::string_view chunk, std::string_view marker, std::string& found) {
    if (!found.empty())
        return;
    auto at = chunk.find(marker);
    if (at != std::string_view::npos && chunk.size() - at - marker.size() >= kAfter)
        found = chunk.substr(at + marker.size(), kAfter);
}

static LibcTexts scanLibc(OpenFile file) {
    LibcTexts texts;
    if (!file.isOpen()) {
        texts.error = file.error;
        return texts;
    }
    int fd = file.release();
    constexpr std::size_t kChunk = 1 << 16, kKeep = 128;
    std::vector<char> buffer(kChunk + kKeep);
    std::size_t kept = 0;
    for (;;) {
        auto got = ::read(fd, buffer.data() + kept, kChunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            texts.error = std::strerror(errno);
        if (got <= 0) {
            // The end of the file: a marker close to it still counts.
            buffer.resize(kept + kAfter, '\0');
            std::string_view rest(buffer.data(), buffer.size());
            findIn(rest, "release version ", texts.release);
            findIn(rest, "GNU C Library (", texts.build);
            break;
        }
        std::string_view chunk(buffer.data(), kept + static_cast<std::size_t>(got));
        findIn(chunk, "release version ", texts.release);
        findIn(chunk, "GNU C Library (", texts.build);
        if (!texts.release.empty() && !texts.build.empty())
            break;
        kept = std::min(kKeep, chunk.size());
        std::memmove(buffer.data(), chunk.data() + chunk.size() - kept, kept);
    }
    close(fd);
    return texts;
}

// The distribution's build of it: "Debian GLIBC 2.36-9+deb12u3)" gives its last word.
static std::string_view distributionVersion(std::string_view inside) {
    auto close = inside.find(')');
    if (close == std::string_view::npos)
        return {};
    inside = inside.substr(0, close);
    auto blank = inside.rfind(' ');
    auto build = blank == std::string_view::npos ? inside : inside.substr(blank + 1);
    // Upstream's own build says "(GNU libc)": a name, not a level.
    return build.find_first_of("0123456789") == std::string_view::npos ? std::string_view() : build;
}

// The running system's C library tells its own version; another system's is
// read from the library: the name it links to (libc-2.31.so) or the version
// text inside it.
std::optional<Entry> libcEntry(const Root& root, Messages& messages) {
    Entry entry;
    entry.file = findLibc(root);
    LibcTexts texts;
    if (!entry.file.empty())
        texts = scanLibc(root.open(entry.file));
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
        if (entry.version.empty() && !texts.error.empty()) {
            messages.push_back(entry.file + ": " + texts.error);
            return std::nullopt;
        }
        if (entry.version.empty())
            entry.version = digitsAndDots(texts.release);
        if (entry.version.empty()) {
            messages.push_back(entry.file + ": no glibc version found");
            return std::nullopt;
        }
    }
    entry.name = "glibc";
    entry.package = "glibc";
    entry.source = "glibc";
    entry.upstream = entry.version;
    entry.description = "GNU C Library";
    entry.kind = kinds::kCLibrary.kind;
    entry.tag = nameAndVersionTag("glibc", entry.version);
    entry.id = "libc6";
    entry.type = kinds::kCLibrary.type;
    entry.current = distributionVersion(texts.build);
    if (entry.current.empty())
        entry.current = entry.version;
    return entry;
}

} // namespace syslevel
