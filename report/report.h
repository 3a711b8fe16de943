// The report subsystem: the Component table, the report command and reader,
// the ordering by tab label and the page texts. Plain standard C++; the
// program-wide state lives here for the whole run.
#pragma once

#include "report_form.h"

#include <cstdint>
#include <cstdio>

// What the report says about one installed component, as fixed-width texts.
struct Component {
    char filenameLine[report_form::kLineFieldBytes]; // first line of the block, line end included
    char nameLine[report_form::kLineFieldBytes];     // second line of the block, line end included
    char tabLabel[report_form::kTabLabelBytes];      // derived from the name line
    char version[report_form::kShortFieldBytes];
    char componentId[report_form::kShortFieldBytes];
    char type[report_form::kShortFieldBytes];
    char currentCsd[report_form::kCsdFieldBytes];
    char priorCsd[report_form::kCsdFieldBytes];
};

// Slot 0 is never used; entries are in slots 1 to componentCount, and the
// slot after the last entry is the ordering's scratch slot.
using report_form::kComponentSlots;
using report_form::kMaxComponents;

extern Component componentTable[kComponentSlots];
extern uint16_t componentCount;
extern uint16_t currentComponentIndex;

// The page texts of the component page being built.
extern char filenameText[report_form::kLineFieldBytes];
extern char nameText[report_form::kLineFieldBytes];
extern char componentIdText[report_form::kShortFieldBytes];
extern char versionText[report_form::kShortFieldBytes];
extern char currentCsdText[report_form::kCsdFieldBytes];
extern char priorCsdText[report_form::kCsdFieldBytes];
extern char typeText[report_form::kShortFieldBytes];
extern char tabText[report_form::kTabLabelBytes];

// What the report command hands to the shell, and the report file in the
// current directory that the program makes and the command writes.
inline constexpr const char* kReportCommand = "exec syslevel";
inline constexpr const char* kReportFileName = "syslevel.dat";

// Copies text without its last character into dest (an empty text stays
// empty); dest has room for destSize bytes.
void textWithoutLastChar(char* dest, const char* text, int destSize);

// Derives the entry's tab label from its name line and stores it.
void applyTabLabelRule(Component& entry);

// Begins the program's report turn: makes the report file in the current
// directory and runs the report command into it, waiting for it to end.
void runReportCommand();
// Work the program does while the report command runs, after the command
// has started and before it is waited for; none by default.
extern void (*whileReportCommandRuns)();

// Reads the report that the turn captured into table slots 1.., writes the
// count, orders the entries, closes the report file and deletes it, and
// ends the turn; diagnostics go to stdout and stderr. Without a report
// file of the turn's, it gives the open diagnostics and a count of 0.
void readReport(Component* table, uint16_t* count);

// Reads a report from an open text stream into table slots 1.., writes
// the count and orders the entries; the stream stays open. A note on
// standard output says how many blocks beyond the table were left out.
// formed, when given, gets the number of blocks that show the report's
// form (a version line with "ID ", a current CSD line with a colon), so
// that a file that is no report can be told from one.
void readReportStream(std::FILE* stream, Component* table, uint16_t* count, long* formed = nullptr);

// Orders entries 1 to count by tab label (exchange sort through the scratch
// slot count + 1).
void orderComponents(Component* table, int16_t count);

// Fills the eight page texts from the entry at currentComponentIndex and
// stores its tab label again.
void preparePageTexts();
