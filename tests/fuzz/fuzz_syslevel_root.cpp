// Path resolution below a root, by the kernel and by the walk of directory
// descriptors, against a simple model of a root: a tree of directories,
// files and links made from the input. Both must find what the model
// finds, and neither may ever read the file that lies outside the root.
#include "fuzz_support.h"
#include "root.h"

#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The input is lines: "d PATH", "f PATH", "l PATH TARGET", then "? PATH"
// queries. Names are cut to the letters a to d so that paths meet often;
// "@" in a target stands for the absolute path of the work directory,
// where the file outside the root lies.
enum class Kind { Dir, File, Link };
struct Node {
    Kind kind;
    std::string target;
};
using Tree = std::map<std::string, Node>; // "a/b" -> node; "" is the root

std::string cleanName(std::string_view name) {
    std::string out;
    for (char c : name)
        if (c >= 'a' && c <= 'd' && out.size() < 3)
            out += c;
    return out.empty() ? "a" : out;
}

// A relative path of at most three clean names.
std::string cleanPath(std::string_view path) {
    std::string out;
    int depth = 0;
    while (!path.empty() && depth < 3) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
        if (part.empty())
            continue;
        out += (out.empty() ? "" : "/") + cleanName(part);
        ++depth;
    }
    return out.empty() ? "a" : out;
}

std::string parentOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::deque<std::string> parts(std::string_view path) {
    std::deque<std::string> out;
    while (!path.empty()) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        if (!part.empty() && part != ".")
            out.emplace_back(part);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return out;
}

// What the model finds at path: the file's path in the tree, or nothing.
// Absolute targets start at the root, ".." never climbs above it; more than
// eight links and the model gives up (the kernel allows forty).
struct ModelResult {
    std::optional<std::string> file;
    bool gaveUp = false;
};

ModelResult resolve(const Tree& tree, const std::string& work, std::string_view path) {
    if (path.find('\0') != std::string_view::npos)
        return {};
    std::vector<std::string> dirs{""};
    auto queue = parts(path);
    // "a/" and "a/." ask for a directory, as does a last link's "b/".
    auto asksForDirectory = [](std::string_view p) {
        return p.ends_with("/") || p.ends_with("/.") || p == ".";
    };
    bool directory = asksForDirectory(path);
    int links = 0;
    while (!queue.empty()) {
        auto part = queue.front();
        queue.pop_front();
        if (part == "..") {
            if (dirs.size() > 1)
                dirs.pop_back();
            continue;
        }
        auto full = dirs.back().empty() ? part : dirs.back() + "/" + part;
        auto it = tree.find(full);
        if (it == tree.end())
            return {};
        if (it->second.kind == Kind::Link) {
            if (++links > 8)
                return {std::nullopt, true};
            std::string target = it->second.target;
            if (target.starts_with(work)) // the work directory is outside the root
                target = "/outside-of-the-root" + target.substr(work.size());
            if (queue.empty() && asksForDirectory(target))
                directory = true;
            if (!target.empty() && target.front() == '/')
                dirs.assign(1, "");
            auto more = parts(target);
            queue.insert(queue.begin(), more.begin(), more.end());
            continue;
        }
        if (it->second.kind == Kind::File)
            return queue.empty() && !directory ? ModelResult{full} : ModelResult{};
        dirs.push_back(full);
    }
    return {}; // a directory
}

std::string work;

void build(const Tree& tree, const fs::path& root) {
    for (auto& [path, node] : tree) {
        auto at = root / path;
        std::error_code ignored;
        switch (node.kind) {
        case Kind::Dir:
            fs::create_directories(at, ignored);
            break;
        case Kind::File:
            std::ofstream(at) << "inside:" << path;
            break;
        case Kind::Link:
            fs::create_symlink(node.target, at, ignored);
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    enterPrivateWorkDir();
    work = fs::current_path().string();
    std::ofstream("secret") << "outside";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Tree tree{{"", {Kind::Dir, {}}}};
    std::vector<std::string> queries;
    while (!text.empty() && tree.size() < 16 && queries.size() < 8) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.size() < 2)
            continue;
        auto rest = line.substr(2);
        auto blank = rest.find(' ');
        auto path = cleanPath(rest.substr(0, blank));
        if (line[0] == '?') {
            queries.push_back(std::string(rest.substr(0, blank)));
            continue;
        }
        // Every parent must be a directory of the model.
        bool parentsOk = !tree.count(path);
        for (auto p = parentOf(path); !p.empty(); p = parentOf(p)) {
            auto it = tree.find(p);
            if (it != tree.end() && it->second.kind != Kind::Dir)
                parentsOk = false;
        }
        if (!parentsOk)
            continue;
        for (auto p = parentOf(path); !p.empty(); p = parentOf(p))
            tree.try_emplace(p, Node{Kind::Dir, {}});
        if (line[0] == 'f') {
            tree[path] = {Kind::File, {}};
        } else if (line[0] == 'l') {
            std::string target(blank == std::string_view::npos ? "" : rest.substr(blank + 1, 40));
            for (auto at = target.find('@'); at != std::string::npos; at = target.find('@'))
                target.replace(at, 1, work);
            if (target.empty() || target.find('\0') != std::string::npos)
                target = "a";
            tree[path] = {Kind::Link, target};
        } else {
            tree[path] = {Kind::Dir, {}};
        }
    }
    fs::path root = fs::path(work) / "root";
    std::error_code ignored;
    fs::remove_all(root, ignored);
    fs::create_directories(root);
    build(tree, root);

    for (auto resolver : {syslevel::Root::Resolver::Kernel, syslevel::Root::Resolver::Walk}) {
        syslevel::Root below(root.string());
        below.setResolver(resolver);
        for (auto& query : queries) {
            auto read = below.read(query, 256);
            FUZZ_CHECK(read.text != "outside", "%s read the file outside the root",
                       shown(query).c_str());
            auto model = resolve(tree, work, query);
            if (model.gaveUp)
                continue;
            if (model.file) {
                FUZZ_CHECK(read.error.empty() && read.text == "inside:" + *model.file,
                           "%s gave %s, not the file %s", shown(query).c_str(),
                           shown(read.error.empty() ? read.text : read.error).c_str(),
                           model.file->c_str());
            } else {
                FUZZ_CHECK(!read.error.empty(), "%s gave %s where the model finds no file",
                           shown(query).c_str(), shown(read.text).c_str());
            }
        }
    }
    return 0;
}
