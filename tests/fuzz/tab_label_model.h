// The tab label rule written out step by step, as a second opinion on the
// program's own version: reverse the name line without its last character,
// look at positions 1 to 16 for white space, keep the longest such head and
// reverse it back.
#pragma once

#include "report_form.h"

#include <algorithm>
#include <string>
#include <string_view>

inline bool modelWhiteSpace(unsigned char c) {
    return (c >= 9 && c <= 13) || c == 32;
}

inline std::string modelTabLabel(std::string_view nameLine) {
    std::string text(nameLine.substr(0, nameLine.empty() ? 0 : nameLine.size() - 1));
    if (nameLine.size() <= report_form::kTabLabelChars)
        return text;
    std::string work(text.rbegin(), text.rend());
    std::string label;
    for (std::size_t p = 1; p <= report_form::kTabLabelChars; ++p)
        if (p < work.size() && modelWhiteSpace(static_cast<unsigned char>(work[p])))
            label = work.substr(0, p);
    std::reverse(label.begin(), label.end());
    return label;
}
