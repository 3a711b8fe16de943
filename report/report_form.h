// The report form's limits, named once for the report reader, the page,
// the report writer (syslevel), the text view (quindle-report) and the
// tests' models of the form: the table's slots, the reader's line buffer,
// the record's fields, the reader's cuts, the page's entry fields and tab.
// Each name says what it counts: slots, bytes, characters or pixels.
#pragma once

#include <cstddef>

namespace report_form {

// The Component table: slot 0 is never used, entries are in slots 1 to the
// count, and the slot after the last entry is the ordering's scratch slot.
inline constexpr int kComponentSlots = 35;
inline constexpr int kMaxComponents = kComponentSlots - 2;

// The reader's line buffer, in bytes: a line of at most 99 characters, the
// line end included, and its terminator. A writer's line has at most 98
// characters in front of its line end.
inline constexpr std::size_t kLineBufferBytes = 100;
inline constexpr std::size_t kLineChars = kLineBufferBytes - 1;
inline constexpr std::size_t kLineTextChars = kLineChars - 1;

// The widths of the record's fields and of the page texts filled from them,
// in bytes, terminator included.
inline constexpr std::size_t kLineFieldBytes = kLineBufferBytes;
inline constexpr std::size_t kTabLabelBytes = 17;
inline constexpr std::size_t kShortFieldBytes = 15; // version, component id, type
inline constexpr std::size_t kCsdFieldBytes = 35;

// What the report reader cuts from a report line, in characters: the
// version and the component id, each counted from its leading blank.
inline constexpr std::size_t kVersionCutChars = 4;
inline constexpr std::size_t kComponentIdCutChars = 10;
// The longest tab label, in characters.
inline constexpr std::size_t kTabLabelChars = kTabLabelBytes - 1;

// Text limits of the component page's entry fields, in characters.
inline constexpr std::size_t kFilenameFieldChars = 125;
inline constexpr std::size_t kTypeFieldChars = 3;
inline constexpr std::size_t kCurrentCsdFieldChars = 8;
inline constexpr std::size_t kPriorCsdFieldChars = 8;
inline constexpr std::size_t kComponentIdFieldChars = 10;
inline constexpr std::size_t kVersionFieldChars = 4;

// What a report writer may put behind a field's leading blank so that the
// page shows all of it, in characters. The component id text loses its
// last character, which is the line end when the id is short enough.
inline constexpr std::size_t kShownVersionChars = kVersionFieldChars - 1;
inline constexpr std::size_t kShownIdChars = kComponentIdCutChars - 2;
inline constexpr std::size_t kShownCsdChars = kCurrentCsdFieldChars - 1;
static_assert(kShownVersionChars == 3 && kShownIdChars == 8 && kShownCsdChars == 7);
static_assert(kCurrentCsdFieldChars == kPriorCsdFieldChars);
static_assert(kMaxComponents == 33 && kLineChars == 99 && kTabLabelChars == 16);

// Stands where a writer cuts a value to its page field: "»", byte 0xAF of
// the report's code page 437.
inline constexpr char kCutMark = '\xAF';

// The size of every major tab of the notebook, in pixels.
inline constexpr int kMajorTabWidthPixels = 125;
inline constexpr int kMajorTabHeightPixels = 25;

} // namespace report_form
