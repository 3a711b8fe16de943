// Fixed measures of the notebook's parts, in pixels.
#pragma once

namespace notebook {

inline constexpr int kBindingWidth = 20; // left of the page: the wire rings
inline constexpr int kTopMargin = 4;
inline constexpr int kRightMargin = 3;
inline constexpr int kBottomMargin = 3;
inline constexpr int kBackPages = 3; // page edges showing behind the top page
inline constexpr int kBackStep = 3;
inline constexpr int kBevel = 2;
inline constexpr int kHoleMargin = 16; // punched holes down the page's left side
inline constexpr int kInnerMargin = 4;
inline constexpr int kButtonSize = 20; // page buttons
inline constexpr int kButtonGap = 2;
inline constexpr int kArrowSize = 14; // tab scroll arrows
inline constexpr int kTabTopOffset = 6;
inline constexpr int kTabTextMargin = 6;
inline constexpr int kRingPitch = 14;

} // namespace notebook
