// The executable's bitmaps and pointers as images.
#pragma once

#include "pm.h"

#include <QImage>

namespace pm {

// The resource of a type and id; later registrations win, so that a test
// can stand in for one.
const RESOURCE* findResource(HMODULE module, ULONG type, ULONG id);
bool loadBitmap(HMODULE module, ULONG id, QImage& image);
bool loadPointer(HMODULE module, ULONG id, QImage& image);

} // namespace pm
