// Presentation spaces, kept only as far as measuring a window's font goes.
#include "cp437.h"
#include "presparam.h"
#include "resources.h"

#include <QFontInfo>
#include <QFontMetrics>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace pm {
namespace {

// Answers font queries through numbered spaces, each nothing more than a link from a handle to a
// window. WinGetPS adds the link to this map, GpiQueryFontMetrics follows it and measures the Qt
// font the window has at that moment, and WinReleasePS removes it. The map keeps window handles,
// not pointers, so the window has to be looked up again on each query. PmPrepareFonts uses no
// space and works from the dialog templates alone.
std::map<HPS, HWND> spaces;
HPS nextSpace = 1;

// The copy stops at size - 1 bytes, so the cleared last byte ends the text: a 32-byte field takes
// 31 characters at most. A size of 0 is not allowed, since size - 1 would wrap.
void copyName(CHAR* out, size_t size, const std::string& name) {
    std::memset(out, 0, size);
    std::memcpy(out, name.data(), std::min(name.size(), size - 1));
}

// The face name as the window's parameters give it ("Tms Rmn"), or the
// default dialog font's.
std::string platformFace(HWND hwnd) {
    std::vector<uint8_t> value;
    if (!queryPresParam(hwnd, PP_FONTNAMESIZE, value))
        return "Helv";
    std::string name(value.begin(), value.end());
    name = name.substr(0, name.find('\0'));
    const size_t dot = name.find('.');
    // Only the first dot separates size from face, so "10.Tms Rmn" gives "Tms Rmn"; a text without
    // a dot is taken whole.
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

void fillMetrics(HWND hwnd, FONTMETRICS& fm) {
    const QFont font = windowFont(hwnd);
    const QFontMetrics m(font);
    const QFontInfo info(font);
    fm = FONTMETRICS{};
    copyName(fm.szFamilyname, sizeof fm.szFamilyname, toCp437(info.family()));
    copyName(fm.szFacename, sizeof fm.szFacename, platformFace(hwnd));
    fm.usCodePage = 437;
    fm.lEmHeight = font.pixelSize();
    fm.lXHeight = m.xHeight();
    fm.lMaxAscender = m.ascent();
    fm.lMaxDescender = m.descent();
    fm.lLowerCaseAscent = m.ascent();
    fm.lLowerCaseDescent = m.descent();
    fm.lInternalLeading = std::max(0, m.height() - font.pixelSize());
    fm.lExternalLeading = std::max(0, m.leading());
    fm.lAveCharWidth = m.averageCharWidth();
    fm.lMaxCharInc = m.maxWidth();
    fm.lEmInc = m.horizontalAdvance(QLatin1Char('M'));
    fm.lMaxBaselineExt = m.height();
    fm.usWeightClass = static_cast<USHORT>(font.bold() ? 7 : 5);
    fm.usWidthClass = 5;
    fm.sXDeviceRes = 96;
    fm.sYDeviceRes = 96;
    fm.sFirstChar = 32;
    // The last, default and break characters are offsets from sFirstChar: '?' is 63 and is stored
    // as 31, the space as 0.
    fm.sLastChar = 254 - 32;
    fm.sDefaultChar = '?' - 32;
    fm.sBreakChar = 0;
    // Tenths of a point at 96 pixels per inch: 12 pixels give 12 * 720 / 96 = 90. Multiplying
    // first keeps the integer division from losing the fraction early.
    fm.sNominalPointSize = static_cast<SHORT>(font.pixelSize() * 72 * 10 / 96);
    fm.sMinimumPointSize = fm.sNominalPointSize;
    fm.sMaximumPointSize = fm.sNominalPointSize;
    fm.lUnderscoreSize = m.lineWidth();
    fm.lUnderscorePosition = m.underlinePos();
    fm.lStrikeoutSize = m.lineWidth();
    fm.lStrikeoutPosition = m.strikeOutPos();
}

} // namespace
} // namespace pm

using namespace pm;

HPS WinGetPS(HWND hwnd) {
    if (!findWindow(hwnd))
        return NULLHANDLE;
    const HPS hps = nextSpace++;
    spaces[hps] = hwnd;
    return hps;
}

BOOL WinReleasePS(HPS hps) {
    return spaces.erase(hps) ? TRUE : FALSE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG cb, PFONTMETRICS metrics) {
    auto it = spaces.find(hps);
    // The test for a positive cb must come before the cast to size_t below, where a negative count
    // would turn huge.
    if (it == spaces.end() || !metrics || cb <= 0 || !findWindow(it->second))
        return FALSE;
    FONTMETRICS fm;
    fillMetrics(it->second, fm);
    std::memcpy(metrics, &fm, std::min<size_t>(size_t(cb), sizeof fm));
    return TRUE;
}

// Each font that the dialog templates name is matched and loaded once, so
// that the first window drawn with it finds it ready.
void PmPrepareFonts() {
    std::set<std::string> names;
    for (const RESOURCE* res : resourcesOfType(RT_DIALOG)) {
        const auto* tpl = static_cast<const DLGTEMPLATE*>(res->data);
        for (ULONG i = 0; tpl && i < tpl->itemCount; ++i) {
            const DLGITEM& item = tpl->items[i];
            for (ULONG k = 0; k < item.presParamCount; ++k) {
                const DLGPRESPARAM& pp = item.presParams[k];
                // The value's length is bounded by cb, so a text without a NUL is not read past
                // its end.
                if (pp.id == PP_FONTNAMESIZE && pp.value && pp.cb > 0)
                    names.insert(std::string(static_cast<const char*>(pp.value),
                                             strnlen(static_cast<const char*>(pp.value), pp.cb)));
            }
        }
    }
    for (const std::string& name : names)
        QFontMetrics(fontFromName(name)).averageCharWidth();
}
