// What a component page shows of a report, worked out by the program's own
// reader and page texts, cut to the entry fields' text limits as the page
// sets them. Texts stay in code page 437.
#pragma once

#include "report.h"
#include "report_form.h"
#include "test_support.h"

#include <cstring>
#include <string>
#include <vector>

struct ShownPage {
    std::string filename, name, id, version, type, current, prior, tab;
};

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
        using namespace report_form;
        pages.push_back({limited(filenameText, kFilenameFieldChars), nameText,
                         limited(componentIdText, kComponentIdFieldChars),
                         limited(versionText, kVersionFieldChars),
                         limited(typeText, kTypeFieldChars),
                         limited(currentCsdText, kCurrentCsdFieldChars),
                         limited(priorCsdText, kPriorCsdFieldChars), tabText});
    }
    return pages;
}
