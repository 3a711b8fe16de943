// The page texts of the component page being built.
#include "report.h"
#include "text_ops.h"

#include <cstring>

// One set of buffers serves all pages, and each preparation overwrites the one before. The page's
// field table stores their addresses.
char filenameText[report_form::kLineFieldBytes];
char nameText[report_form::kLineFieldBytes];
char componentIdText[report_form::kShortFieldBytes];
char versionText[report_form::kShortFieldBytes];
char currentCsdText[report_form::kCsdFieldBytes];
char priorCsdText[report_form::kCsdFieldBytes];
char typeText[report_form::kShortFieldBytes];
char tabText[report_form::kTabLabelBytes];

namespace {

// Emptied whole, so nothing of a longer text of an earlier page remains.
void emptyPageTexts() {
    std::memset(filenameText, 0, sizeof filenameText);
    std::memset(nameText, 0, sizeof nameText);
    std::memset(componentIdText, 0, sizeof componentIdText);
    std::memset(versionText, 0, sizeof versionText);
    std::memset(currentCsdText, 0, sizeof currentCsdText);
    std::memset(priorCsdText, 0, sizeof priorCsdText);
    std::memset(typeText, 0, sizeof typeText);
    std::memset(tabText, 0, sizeof tabText);
}

} // namespace

// An index past the table leaves all eight texts empty, because they are cleared before the check.
void preparePageTexts() {
    emptyPageTexts();
    if (currentComponentIndex >= kComponentSlots)
        return;
    Component& entry = componentTable[currentComponentIndex];
    // The stored lines include their line end, which is the character dropped here: "ABC\n"
    // becomes "ABC". Version and type are copied whole instead.
    textWithoutLastChar(filenameText, entry.filenameLine, sizeof filenameText);
    textWithoutLastChar(nameText, entry.nameLine, sizeof nameText);
    textWithoutLastChar(componentIdText, entry.componentId, sizeof componentIdText);
    copyText(versionText, entry.version);
    textWithoutLastChar(currentCsdText, entry.currentCsd, sizeof currentCsdText);
    textWithoutLastChar(priorCsdText, entry.priorCsd, sizeof priorCsdText);
    copyText(typeText, entry.type);
    // Has to come before the copy below, as it writes the label into the table entry from which
    // tabText is then taken.
    applyTabLabelRule(entry);
    copyText(tabText, entry.tabLabel);
}
