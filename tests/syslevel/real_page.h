// What a component page shows of a report, worked out by the program's own
// reader and page texts, cut to the entry fields' text limits as the page
// sets them. Texts stay in code page 437.
#pragma once

#include "report.h"
#include "test_support.h"

#include <cstring>
#include <string>
#include <vector>

struct ShownPage {
    std::string filename, name, id, version, type, current, prior, tab;
};

// The entry fields' text limits of the component page.
inline constexpr std::size_t kFilenameLimit = 125, kTypeLimit = 3, kCsdLimit = 8, kIdLimit = 10,
                             kVersionLimit = 4;

// The pages of a report, in the reader's (tab label) order.
inline std::vector<ShownPage> shownPages(const std::string& report) {
    ReadTable read = readReportText(report);
    std::memcpy(componentTable, read.table, sizeof componentTable);
    componentCount = read.count;
    std::vector<ShownPage> pages;
    for (uint16_t slot = 1; slot <= read.count; ++slot) {
        currentComponentIndex = slot;
        preparePageTexts();
        auto limited = [](const char* text, std::size_t limit) {
            return std::string(text).substr(0, limit);
        };
        pages.push_back({limited(filenameText, kFilenameLimit), nameText,
                         limited(componentIdText, kIdLimit), limited(versionText, kVersionLimit),
                         limited(typeText, kTypeLimit), limited(currentCsdText, kCsdLimit),
                         limited(priorCsdText, kCsdLimit), tabText});
    }
    return pages;
}
