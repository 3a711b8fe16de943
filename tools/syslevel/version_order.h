// The package systems whose levels syslevel orders, each by its own rules,
// which differ ("1.0a" is above "1.0" for dpkg and rpm, below it for
// pacman; "1.0~rc1" below "1.0" for dpkg and rpm, above it for pacman).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace syslevel {

enum class Family { Deb, Rpm, Pacman };

// The family's name in a snapshot: "deb", "rpm" or "pacman".
const char* familyName(Family family);
// The family of such a name; nothing for any other text.
std::optional<Family> familyNamed(std::string_view name);

// The one choice of order: two levels by the family's rules, negative, zero
// or positive; nothing when either is no version of the family's (or, for
// rpm, librpmio cannot be loaded).
std::optional<int> compareVersions(Family family, std::string_view a, std::string_view b);

// An order for sorting names that may be no versions (kernel releases):
// the family's where it orders both, else digit runs as numbers and the
// rest byte by byte.
int sortOrder(Family family, std::string_view a, std::string_view b);

// Debian's order (Debian Policy 5.6.12); nothing for a text that dpkg
// --compare-versions refuses, and for the empty text.
std::optional<int> compareDebianVersions(std::string_view a, std::string_view b);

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
