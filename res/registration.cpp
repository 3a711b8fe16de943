// The table of the program's resources, added to the executable's resources
// by a static object before main runs.
#include "res_data.h"
#include "resource_ids.h"
#include "resources.h"

#include <iterator>

constinit const RESOURCE kResources[] = {
    {RT_DIALOG, kWaitDlg, &kWaitDialog, sizeof(DLGTEMPLATE)},
    {RT_DIALOG, kComponentPageDlg, &kComponentPage, sizeof(DLGTEMPLATE)},
    {RT_DIALOG, kAboutMakerDlg, &kAboutMakerPage, sizeof(DLGTEMPLATE)},
    {RT_DIALOG, kAboutProgramDlg, &kAboutProgramPage, sizeof(DLGTEMPLATE)},
    {RT_BITMAP, kProgramEmblem, kBitmap1047, sizeof(kBitmap1047)},
    {RT_BITMAP, kMakerEmblem, kBitmap1048, sizeof(kBitmap1048)},
    {RT_POINTER, kFrameIcon, kIcon111, sizeof(kIcon111)},
    // The same icon again; the program never loads this copy.
    {RT_POINTER, kSpareIcon, kIcon111, sizeof(kIcon111)},
};
constinit const ULONG kResourceCount = ULONG(std::size(kResources));

namespace {

struct Registration {
    Registration() { PmAddResources(kResources, kResourceCount); }
} registration;

} // namespace
