// The table of the program's resources, added to the executable's resources
// by a static object before main runs.
#include "res_data.h"
#include "resources.h"

#include <iterator>

constinit const RESOURCE kResources[] = {
    {RT_DIALOG, 101, &kWaitDialog, sizeof(DLGTEMPLATE)},
    {RT_DIALOG, 1001, &kComponentPage, sizeof(DLGTEMPLATE)},
    {RT_DIALOG, 1018, &kAboutMakerPage, sizeof(DLGTEMPLATE)},
    {RT_DIALOG, 1020, &kAboutProgramPage, sizeof(DLGTEMPLATE)},
    {RT_BITMAP, 1047, kBitmap1047, sizeof(kBitmap1047)},
    {RT_BITMAP, 1048, kBitmap1048, sizeof(kBitmap1048)},
    {RT_POINTER, 111, kIcon111, sizeof(kIcon111)},
    // The same icon again; the program never loads this copy.
    {RT_POINTER, 1, kIcon111, sizeof(kIcon111)},
};
constinit const ULONG kResourceCount = ULONG(std::size(kResources));

namespace {

struct Registration {
    Registration() { PmAddResources(kResources, kResourceCount); }
} registration;

} // namespace
