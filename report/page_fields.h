// The widths of the component page's fields, named once for the page, the
// report reader's readers and writers (quindle-report, syslevel) and the
// tests. Each name says what it counts: characters or pixels.
#pragma once

#include <cstddef>

namespace page_fields {

// Text limits of the component page's entry fields, in characters.
inline constexpr std::size_t kFilenameFieldChars = 125;
inline constexpr std::size_t kTypeFieldChars = 3;
inline constexpr std::size_t kCurrentCsdFieldChars = 8;
inline constexpr std::size_t kPriorCsdFieldChars = 8;
inline constexpr std::size_t kComponentIdFieldChars = 10;
inline constexpr std::size_t kVersionFieldChars = 4;

// What the report reader cuts from a report line, in characters: the
// version and the component id, each counted from its leading blank.
inline constexpr std::size_t kVersionCutChars = 4;
inline constexpr std::size_t kComponentIdCutChars = 10;
// The longest tab label, in characters.
inline constexpr std::size_t kTabLabelChars = 16;

// What a report writer may put behind a field's leading blank so that the
// page shows all of it, in characters. The component id text loses its
// last character, which is the line end when the id is short enough.
inline constexpr std::size_t kShownVersionChars = kVersionFieldChars - 1;
inline constexpr std::size_t kShownIdChars = kComponentIdCutChars - 2;
inline constexpr std::size_t kShownCsdChars = kCurrentCsdFieldChars - 1;
static_assert(kShownVersionChars == 3 && kShownIdChars == 8 && kShownCsdChars == 7);
static_assert(kCurrentCsdFieldChars == kPriorCsdFieldChars);

// The size of every major tab of the notebook, in pixels.
inline constexpr int kMajorTabWidthPixels = 125;
inline constexpr int kMajorTabHeightPixels = 25;

} // namespace page_fields
