// The client window of the main frame (class "MyClass"): it builds the
// notebook with all its pages while it is being created.
#pragma once

#include "pm.h"
#include "resource_ids.h"

inline constexpr LONG kNotebookWidth = 428;
inline constexpr LONG kNotebookHeight = 352;

MRESULT clientProc(HWND client, ULONG msg, MPARAM mp1, MPARAM mp2);
