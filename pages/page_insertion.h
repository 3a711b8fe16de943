// The one way a page goes into the notebook: its dialog is loaded, inserted
// as a major page with a status line where order says, given its texts (and
// for a component page the tab size) and turned to.
#pragma once

#include "pm.h"
#include "report_form.h"

struct PageInsertion {
    ULONG dlgId;
    PFNWP dlgProc;
    USHORT order; // BKA_FIRST or BKA_LAST
    PCSZ statusLine;
    PCSZ tab;
    bool setsTabSize; // all major tabs take kTabWidthPixels × kTabHeightPixels
};

void insertNotebookPage(const PageInsertion& page);

// Every major tab measures this once a component page exists.
inline constexpr USHORT kTabWidthPixels = report_form::kMajorTabWidthPixels;
inline constexpr USHORT kTabHeightPixels = report_form::kMajorTabHeightPixels;
