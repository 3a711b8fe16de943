// The two fixed pages in front of the component pages.
#pragma once

#include "pm.h"
#include "resource_ids.h"

// Each inserts its page in front of all pages present and turns to it.
// Both give 0.
ULONG insertAboutMakerPage();
ULONG insertAboutProgramPage();
