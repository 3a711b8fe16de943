// The report form's own marks.
#pragma once

namespace syslevel {

// Stands where a value is cut to its page field: "»", byte 0xAF of the
// report's code page 437.
inline constexpr char kCutMark = '\xAF';

} // namespace syslevel
