// The executable's bitmaps and pointers as images.
#pragma once

#include "pm.h"

#include <QImage>

namespace pm {

bool loadBitmap(HMODULE module, ULONG id, QImage& image);
bool loadPointer(HMODULE module, ULONG id, QImage& image);

} // namespace pm
