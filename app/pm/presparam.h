// Presentation parameters as the records hold them, and the fonts, colours
// and palettes they name. Above the table; calls nothing higher.
#pragma once

#include "table.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace pm {

// The other member of a colour pair (an RGB value and an index for the same
// colour); any other id stands for itself.
ULONG partnerOf(ULONG id);
bool hasOwnPresParam(const Window& w, ULONG id);
bool queryPresParam(HWND hwnd, ULONG id, std::vector<uint8_t>& value, bool inherit = true);

QFont fontFromName(const std::string& nameSize);
QFont defaultDialogFont();
QFont windowFont(HWND hwnd);
bool windowForeground(HWND hwnd, QColor& colour);
bool windowBackground(HWND hwnd, QColor& colour);
QColor colourFromIndex(LONG index);
QColor colourFromRgb(ULONG rgb);
// The application's palette with the window's own or inherited colours.
QPalette presParamPalette(HWND hwnd);

// The default dialog font's average character width and height.
struct DialogFontMeasures {
    int averageWidth;
    int height;
};
DialogFontMeasures dialogFontMeasures();
// Fonts, their measures and palettes are made once while the toolkit runs.
void forgetFonts();

} // namespace pm
