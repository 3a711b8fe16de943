// The program's resources: the four dialog templates and the table of all
// resources that the registration hands to the windowing layer.
#pragma once

#include "pm.h"

extern const DLGTEMPLATE kWaitDialog;       // 101
extern const DLGTEMPLATE kComponentPage;    // 1001
extern const DLGTEMPLATE kAboutMakerPage;   // 1018
extern const DLGTEMPLATE kAboutProgramPage; // 1020

extern const RESOURCE kResources[];
extern const ULONG kResourceCount;
