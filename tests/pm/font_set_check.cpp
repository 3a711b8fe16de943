// Starts the layer and says whose font configuration it took: "program"
// when the font set holds only the faces the program draws with and their
// fallbacks, each face from one file, "program with copies" when a face
// comes from more than one file (the same font in another format or
// folder), "system" when it holds other faces as well.
#include "pm.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <set>
#include <string>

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

// Whether each family and style is there once.
bool eachFaceOnce(FcFontSet* fonts) {
    std::set<std::string> faces;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        FcChar8* style = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch ||
            FcPatternGetString(fonts->fonts[i], FC_STYLE, 0, &style) != FcResultMatch)
            continue;
        const std::string face = std::string(reinterpret_cast<const char*>(family)) + "/" +
                                 reinterpret_cast<const char*>(style);
        if (!faces.insert(face).second) {
            std::fprintf(stderr, "%s is there more than once\n", face.c_str());
            return false;
        }
    }
    return true;
}

const char* whoseFonts(FcFontSet* fonts) {
    if (!fonts || fonts->nfont == 0)
        return "none";
    if (!onlyProgramFaces(fonts))
        return "system";
    return eachFaceOnce(fonts) ? "program" : "program with copies";
}

} // namespace

int main() {
    HAB hab = WinInitialize(0);
    FcFontSet* fonts = FcConfigGetFonts(nullptr, FcSetSystem);
    std::puts(whoseFonts(fonts));
    WinTerminate(hab);
    return 0;
}
