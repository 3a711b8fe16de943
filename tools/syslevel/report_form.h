// The report form: its limits and its mark. The page's field widths and
// tab width, which the reader and the page take too, are in
// report/page_fields.h.
#pragma once

#include <cstddef>

namespace syslevel {

// The reader's table holds 33 components.
inline constexpr std::size_t kMaxBlocks = 33;

// Longest line of a block, not counting its line end: the reader takes at
// most 99 characters including the line end.
inline constexpr std::size_t kMaxLine = 98;

// Stands where a value is cut to its page field: "»", byte 0xAF of the
// report's code page 437.
inline constexpr char kCutMark = '\xAF';

} // namespace syslevel
