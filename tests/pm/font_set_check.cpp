// Starts the layer and says whose font configuration it took: "program"
// when the font set holds only the faces the program draws with and their
// fallbacks, "system" when it holds others as well.
#include "pm.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

bool isProgramFace(const char* family) {
    for (const char* face : {"Nimbus Sans", "Nimbus Roman", "Nimbus Mono PS", "DejaVu Sans",
                             "DejaVu Serif", "DejaVu Sans Mono"})
        if (std::strcmp(family, face) == 0)
            return true;
    return false;
}

bool onlyProgramFaces(FcFontSet* fonts) {
    for (int i = 0; i < fonts->nfont; ++i) {
        bool found = false;
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
             ++n)
            found = found || isProgramFace(reinterpret_cast<const char*>(family));
        if (!found)
            return false;
    }
    return true;
}

} // namespace

int main() {
    HAB hab = WinInitialize(0);
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
    const bool any = fonts && fonts->nfont > 0;
    std::puts(!any ? "none" : onlyProgramFaces(fonts) ? "program" : "system");
    WinTerminate(hab);
    return 0;
}
