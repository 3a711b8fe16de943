// The version orders of the rpm and pacman families, which differ from
// Debian's and from each other ("1.0a" is above "1.0" for rpm, below it for
// pacman).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace syslevel {

// rpm's order of [epoch:]version[-release], by librpmio's own comparison
// (tilde before anything, caret after the base version). librpmio is loaded
// when first needed, so that systems of other families never load it;
// nothing when it cannot be loaded.
std::optional<int> compareRpmVersions(std::string_view a, std::string_view b);

// Why compareRpmVersions gives nothing; empty once librpmio is loaded.
std::string rpmVersionOrderError();

// pacman's order of [epoch:]version[-release]: rpm's segment comparison of
// old, without tilde and caret, where a letter segment after the shared
// part ("1.0a", "1.0rc1") comes before the end ("1.0").
int comparePacmanVersions(std::string_view a, std::string_view b);

} // namespace syslevel
