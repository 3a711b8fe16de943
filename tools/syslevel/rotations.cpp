/*
 * Lists a log and its rotations in one pass over the folder, using a bounded sorted set that keeps
 * the newest first.
 */
#include "rotations.h"

#include <set>

namespace syslevel {

std::vector<std::string> logAndRotations(const Root& root, std::string_view folder,
                                         std::string_view name) {
    // Numbered ones first by number, then dated ones by date, newest first.
    std::set<std::pair<long, std::string>> rotations;
    root.forEachName(folder, [&](std::string_view entry) {
        if (!entry.starts_with(name) || entry.size() <= name.size() + 1)
            return;
        auto rest = entry.substr(name.size());
        bool dated = rest.front() == '-';
        if (!dated && rest.front() != '.')
            return;
        rest.remove_prefix(1);
        if (rest.ends_with(".gz"))
            rest.remove_suffix(3);
        // Eight digits at most fit a long and stay below the keys of dated entries.
        if (rest.empty() || rest.size() > 8 ||
            rest.find_first_not_of("0123456789") != std::string_view::npos)
            return;
        long number = std::stol(std::string(rest));
        // Subtracting puts later dates first: 20240201 gives 979759799 and 20240131 gives
        // 979759869, both above any eight-digit number.
        rotations.emplace(dated ? 1'000'000'000L - number : number, entry);
        // The last in this order is the oldest, so the set stays within its limit.
        if (rotations.size() > kMaxRotations)
            rotations.erase(std::prev(rotations.end()));
    });
    std::string base(folder);
    std::vector<std::string> files{base + "/" + std::string(name)};
    for (auto& [order, entry] : rotations)
        files.push_back(base + "/" + entry);
    return files;
}

} // namespace syslevel
