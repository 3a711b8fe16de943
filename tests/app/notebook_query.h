// What a test reads back from a notebook through the layer's queries.
#pragma once

#include "pm.h"

#include <string>
#include <vector>

std::vector<ULONG> pageIds(HWND book);
ULONG topPage(HWND book);
std::string queryTabText(HWND book, ULONG page);
std::string queryStatusText(HWND book, ULONG page);
HWND pageWindow(HWND book, ULONG page);
std::string itemText(HWND dlg, ULONG id);
// Width and height of the major tabs.
std::pair<USHORT, USHORT> tabSize(HWND book);
