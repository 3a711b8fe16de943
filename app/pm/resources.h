// The executable's bitmaps and pointers as images.
#pragma once

#include "pm.h"

#include <QImage>

#include <vector>

namespace pm {

// The resource of a type and id; later registrations win, so that a test
// can stand in for one.
const RESOURCE* findResource(HMODULE module, ULONG type, ULONG id);
// The resources of a type, in the order they were added.
std::vector<const RESOURCE*> resourcesOfType(ULONG type);
bool loadBitmap(HMODULE module, ULONG id, QImage& image);
bool loadPointer(HMODULE module, ULONG id, QImage& image);

} // namespace pm
