// What the report reader takes from a syslevel report and what a component
// page then shows, worked out independently of the program's reader: lines
// as a 100-byte line buffer reads them, the cuts of the version line, the
// type and CSD lines, the tab label rule and the entry fields' text limits.
#pragma once

#include "report_form.h"

#include <string>
#include <vector>

// Cuts a syslevel report into lines and derives from each block of seven what a component page is
// expected to show. readerLines does the splitting for both entry points: blockFault says whether
// the blocks are well formed, and pageViews hands each full block to pageView. Where a marker is
// missing, pageView falls back to the line's start or an empty text and reports nothing, so
// blockFault is the one to ask first.
struct PageView {
    std::string filename, name, componentId, version, type, currentCsd, priorCsd, tab;
};

// The reader's line buffer holds this many characters, the line end included.
inline constexpr std::size_t kLineChars = report_form::kLineChars;

inline std::vector<std::string> readerLines(const std::string& report) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < report.size()) {
        auto end = report.find('\n', at);
        auto length = end == std::string::npos ? report.size() - at : end - at + 1;
        // An overlong line is split: its first piece has no line end and the rest becomes a line
        // of its own, which shifts the block positions of all that follow.
        if (length > kLineChars)
            length = kLineChars;
        lines.push_back(report.substr(at, length));
        at += length;
    }
    return lines;
}

inline std::string withoutLast(const std::string& text) {
    return text.empty() ? text : text.substr(0, text.size() - 1);
}

inline std::string limited(const std::string& text, std::size_t limit) {
    return text.substr(0, limit);
}

// From position at, up to n characters, stopping behind the line end.
inline std::string cut(const std::string& line, std::size_t at, std::size_t n) {
    return line.substr(at, n);
}

// The blank found is part of the result: "Current CSD: 12.15" searched from its colon at 11 gives
// " 12.15". When at is npos, the search fails too and the result is empty.
inline std::string fromBlankAfter(const std::string& line, std::size_t at) {
    auto blank = line.find(' ', at);
    return blank == std::string::npos ? std::string() : line.substr(blank);
}

inline bool isWhite(char c) {
    return (c >= 9 && c <= 13) || c == ' ';
}

inline std::string tabLabel(const std::string& nameLine) {
    // The size counts the line end, so a name stays whole only up to kTabLabelChars - 1
    // characters.
    if (nameLine.size() <= report_form::kTabLabelChars)
        return withoutLast(nameLine);
    std::string work(nameLine.rbegin() + 1, nameLine.rend());
    std::string label;
    // Each blank found replaces the label, so the last one within the limit wins. With a limit of
    // 10, "GNU C Library" reversed has blanks at 7 and 9, and the label becomes "C Library"; with
    // no blank in reach it stays empty. work has at least kTabLabelChars characters, so work[p] is
    // at most its terminating null.
    for (std::size_t p = 1; p <= report_form::kTabLabelChars; ++p)
        if (isWhite(work[p]))
            label = work.substr(0, p);
    return std::string(label.rbegin(), label.rend());
}

// One block of seven lines starting at lines[first].
inline PageView pageView(const std::vector<std::string>& lines, std::size_t first) {
    const auto& versionLine = lines[first + 2];
    auto blank = versionLine.find(' ');
    auto version =
        cut(versionLine, blank == std::string::npos ? 0 : blank, report_form::kVersionCutChars);
    auto idAt = versionLine.find("ID ");
    // Two behind the match is the blank after "ID", which stays in front of the id just as the
    // version keeps its own blank.
    auto id = cut(versionLine, idAt == std::string::npos ? 0 : idAt + 2,
                  report_form::kComponentIdCutChars);
    const auto& typeLine = lines[first + 3];
    auto type = withoutLast(fromBlankAfter(typeLine, typeLine.find("Type")));
    auto csd = [](const std::string& line) {
        return withoutLast(fromBlankAfter(line, line.find(':')));
    };
    PageView view;
    using namespace report_form;
    view.filename = limited(withoutLast(lines[first]), kFilenameFieldChars);
    view.name = withoutLast(lines[first + 1]);
    view.componentId = limited(withoutLast(id), kComponentIdFieldChars);
    view.version = limited(version, kVersionFieldChars);
    view.type = limited(type, kTypeFieldChars);
    view.currentCsd = limited(csd(lines[first + 4]), kCurrentCsdFieldChars);
    view.priorCsd = limited(csd(lines[first + 5]), kPriorCsdFieldChars);
    view.tab = tabLabel(lines[first + 1]);
    return view;
}

// Empty when report is a sequence of well-formed seven-line blocks; else
// what is wrong with it.
inline std::string blockFault(const std::string& report) {
    auto lines = readerLines(report);
    if (lines.size() % 7 != 0)
        return std::to_string(lines.size()) + " lines, not a multiple of 7";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        auto where = "line " + std::to_string(i + 1) + ": ";
        if (line.empty() || line.back() != '\n')
            return where + "longer than 98 characters or without a line end";
        for (char c : line.substr(0, line.size() - 1))
            if (static_cast<unsigned char>(c) < 32 || c == 127)
                return where + "a control character";
        auto position = i % 7;
        // "Type ", one character and the line end make 7, the shortest line accepted.
        if (position == 3 && (!line.starts_with("Type ") || line.size() < 7))
            return where + "no type line";
        if (position == 6 && line != "\n")
            return where + "no separator";
        if (position != 6 && line == "\n")
            return where + "empty";
        if ((position == 4 || position == 5) && line.find(": ") == std::string::npos)
            return where + "no level behind a colon";
        if (position == 2 && line.find(' ') == std::string::npos)
            return where + "no blank in the version line";
        if (position == 2 && line.find("ID ") == std::string::npos)
            return where + "no ID in the version line";
        if (position == 1 && tabLabel(line).empty())
            return where + "empty tab label";
        // The 34 count the blank in front and the line end, which leaves 32 for the level; the
        // type's 14 below count the blank but not the line end, which leaves 13.
        if ((position == 4 || position == 5) && fromBlankAfter(line, line.find(':')).size() > 34)
            return where + "CSD longer than its field";
        if (position == 3 && withoutLast(fromBlankAfter(line, line.find("Type"))).size() > 14)
            return where + "type longer than its field";
    }
    return {};
}

inline std::vector<PageView> pageViews(const std::string& report) {
    auto lines = readerLines(report);
    std::vector<PageView> views;
    // Adding to first instead of subtracting from the size avoids an unsigned wrap below seven
    // lines; an incomplete last block is left out.
    for (std::size_t first = 0; first + 7 <= lines.size(); first += 7)
        views.push_back(pageView(lines, first));
    return views;
}
