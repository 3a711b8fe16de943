// The page texts of the component page being built.
#include "report.h"
#include "text_ops.h"

#include <cstring>

char filenameText[100];
char nameText[100];
char componentIdText[15];
char versionText[15];
char currentCsdText[35];
char priorCsdText[35];
char typeText[15];
char tabText[17];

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

void preparePageTexts() {
    emptyPageTexts();
    // An index of 35 or more leaves all eight texts empty instead of reading past the table; index
    // 0 passes.
    if (currentComponentIndex >= kComponentSlots)
        return;
    Component& entry = componentTable[currentComponentIndex];
    textWithoutLastChar(filenameText, entry.filenameLine, sizeof filenameText);
    textWithoutLastChar(nameText, entry.nameLine, sizeof nameText);
    // The reader stores at most 10 characters: with a blank, 8 id characters and the line end,
    // only the line end goes here, but a ninth id character would be dropped.
    textWithoutLastChar(componentIdText, entry.componentId, sizeof componentIdText);
    copyText(versionText, entry.version);
    textWithoutLastChar(currentCsdText, entry.currentCsd, sizeof currentCsdText);
    textWithoutLastChar(priorCsdText, entry.priorCsd, sizeof priorCsdText);
    // The reader already took the last character off the type, so trimming again would lose text.
    copyText(typeText, entry.type);
    // Must precede the copy below, as it rewrites the label in the table entry itself.
    applyTabLabelRule(entry);
    copyText(tabText, entry.tabLabel);
}
