// Creating and destroying windows.
#pragma once

#include "table.h"

#include <vector>

namespace pm {

// Creates the record, with its presentation parameters in place before
// WM_CREATE is sent; the widget comes when the window is first shown.
struct PresParamValue {
    ULONG id;
    std::vector<uint8_t> value;
};
HWND createWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx,
                  LONG cy, HWND owner, HWND insertBehind, ULONG id, PVOID ctlData,
                  const std::vector<PresParamValue>& presParams);
void destroyAllWindows();

} // namespace pm
