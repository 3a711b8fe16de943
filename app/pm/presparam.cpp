// Presentation parameters of the records: fonts in the "size.Face" form and
// colours, either as indices or as RGB values. A window without a value of
// its own takes its parent's.
#include "presparam.h"

#include "cp437.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPalette>

#include <cstring>
#include <optional>

namespace pm {
namespace {

// The platform's faces and the metric-alike faces that stand in for them.
struct FaceMap {
    // Compared with the face in a parameter without regard to case, so "HELV" finds "Helv".
    const char* platform;
    const char* family;
};
// A face that matches no entry goes to the toolkit under its own name.
constexpr FaceMap kFaces[] = {
    {"Tms Rmn", "Nimbus Roman"},
    {"Times New Roman", "Nimbus Roman"},
    {"Helv", "Nimbus Sans"},
    {"Helvetica", "Nimbus Sans"},
    {"System Proportional", "Nimbus Sans"},
    {"WarpSans", "Nimbus Sans"},
    {"Courier", "Nimbus Mono PS"},
    {"System Monospaced", "Nimbus Mono PS"},
    {"System VIO", "Nimbus Mono PS"},
};

// Points at the platform's 96 dots per inch, whatever the screen says; an
// absurd size in a template is held to something the toolkit can draw.
int pixelsFromPoints(double points) {
    // 8 points become 8 * 96 / 72 = 10.67, so 11 pixels. The cap before the multiplication keeps
    // the product within an int; 1000 points still give 1333, which the upper bound cuts to 1000.
    // The lower bound keeps a tiny size, which would round to 0, at one pixel.
    return qBound(1, qRound(qMin(points, 1000.0) * 96.0 / 72.0), 1000);
}

} // namespace

// The colour parameter pairs: an RGB value and an index for the same thing.
ULONG partnerOf(ULONG id) {
    // The mapping runs both ways, and an id outside the pairs comes back unchanged, so a caller
    // can tell a colour id by partnerOf(id) != id.
    switch (id) {
    case PP_FOREGROUNDCOLOR:
        return PP_FOREGROUNDCOLORINDEX;
    case PP_FOREGROUNDCOLORINDEX:
        return PP_FOREGROUNDCOLOR;
    case PP_BACKGROUNDCOLOR:
        return PP_BACKGROUNDCOLORINDEX;
    case PP_BACKGROUNDCOLORINDEX:
        return PP_BACKGROUNDCOLOR;
    default:
        return id;
    }
}

bool hasOwnPresParam(const Window& w, ULONG id) {
    // Either member of a pair counts: a window that holds only a foreground index also has its own
    // value for PP_FOREGROUNDCOLOR.
    return w.presParams.count(id) || w.presParams.count(partnerOf(id));
}

namespace {

LONG longOf(const std::vector<uint8_t>& v) {
    // Starting from zero defines the bytes that a value shorter than a LONG doesn't fill; bytes
    // beyond a LONG are ignored.
    LONG value = 0;
    std::memcpy(&value, v.data(), std::min(v.size(), sizeof value));
    return value;
}

bool colourOf(HWND hwnd, ULONG rgbId, ULONG indexId, QColor& colour) {
    for (Window* w = findWindow(hwnd); w; w = findWindow(w->parent)) {
        // Both forms are tried in one window before its parent is looked at. The RGB value wins
        // within a window, but a window's own index wins over an RGB value of its parent.
        if (auto it = w->presParams.find(rgbId); it != w->presParams.end()) {
            colour = colourFromRgb(static_cast<ULONG>(longOf(it->second)));
            return true;
        }
        if (auto it = w->presParams.find(indexId); it != w->presParams.end()) {
            colour = colourFromIndex(longOf(it->second));
            // An index without a fixed colour, such as CLR_DEFAULT, ends the search: the parent's
            // colour is not taken instead. The caller's colour is then invalid, so it may be used
            // only when the result is true.
            return colour.isValid();
        }
    }
    return false;
}

} // namespace

QColor colourFromRgb(ULONG rgb) {
    // Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the top byte is dropped.
    // 0x00FF8000 gives 255, 128, 0.
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// The platform's standard colour table.
QColor colourFromIndex(LONG index) {
    switch (index) {
    case CLR_WHITE:
    case CLR_BACKGROUND:
        return QColor(255, 255, 255);
    case CLR_BLACK:
    case CLR_NEUTRAL:
        return QColor(0, 0, 0);
    case CLR_BLUE:
        return QColor(0, 0, 255);
    case CLR_RED:
        return QColor(255, 0, 0);
    case CLR_PINK:
        return QColor(255, 0, 255);
    case CLR_GREEN:
        return QColor(0, 255, 0);
    case CLR_CYAN:
        return QColor(0, 255, 255);
    case CLR_YELLOW:
        return QColor(255, 255, 0);
    case CLR_DARKGRAY:
        return QColor(128, 128, 128);
    case CLR_DARKBLUE:
        return QColor(0, 0, 128);
    case CLR_DARKRED:
        return QColor(128, 0, 0);
    case CLR_DARKPINK:
        return QColor(128, 0, 128);
    case CLR_DARKGREEN:
        return QColor(0, 128, 0);
    case CLR_DARKCYAN:
        return QColor(0, 128, 128);
    case CLR_BROWN:
        return QColor(128, 128, 0);
    case CLR_PALEGRAY:
        return QColor(204, 204, 204);
    default:
        return QColor(); // CLR_DEFAULT and unknown indices: the window's own default
    }
}

namespace {

QFont parseFontName(const std::string& nameSize) {
    const QString text = fromCp437(nameSize);
    // "10.Helv.Bold" has its first dot at 2: the size is 10 points, or 13 pixels, the face "Helv"
    // and the one attribute "Bold". A name with no dot, or with nothing before it, counts as size
    // 0 and gets the default font.
    const qsizetype dot = text.indexOf('.');
    bool ok = false;
    const double points = dot > 0 ? text.left(dot).toDouble(&ok) : 0.0;
    if (!ok || points <= 0)
        return defaultDialogFont();
    // Splitting gives at least one part even when nothing follows the dot, so there is a first
    // part to take.
    QStringList parts = text.mid(dot + 1).split('.');
    QString face = parts.takeFirst().trimmed();
    QFont font;
    font.setFamily(face);
    for (const FaceMap& f : kFaces) {
        if (face.compare(QLatin1String(f.platform), Qt::CaseInsensitive) == 0)
            font.setFamily(QLatin1String(f.family));
    }
    font.setPixelSize(pixelsFromPoints(points));
    // Attributes may come in any order and number; one that isn't known is passed over and the
    // font is still used.
    for (const QString& attribute : parts) {
        if (attribute.compare("Bold", Qt::CaseInsensitive) == 0)
            font.setBold(true);
        else if (attribute.compare("Italic", Qt::CaseInsensitive) == 0)
            font.setItalic(true);
        else if (attribute.compare("Underscore", Qt::CaseInsensitive) == 0)
            font.setUnderline(true);
        else if (attribute.compare("Strikeout", Qt::CaseInsensitive) == 0)
            font.setStrikeOut(true);
    }
    return font;
}

// A program uses a handful of fonts and colours; one that keeps inventing
// new ones starts the caches afresh rather than growing them without end.
constexpr size_t kCachedValues = 64;

// Every window of a dialog asks for its font, most of them by the same few
// names: each name is read once.
std::map<std::string, QFont>& fontCache() {
    static std::map<std::string, QFont> cache;
    return cache;
}

} // namespace

QFont fontFromName(const std::string& nameSize) {
    auto& cache = fontCache();
    auto it = cache.find(nameSize);
    if (it == cache.end()) {
        // Clearing comes before the insertion, so that the iterator taken from it stays valid for
        // the return.
        if (cache.size() >= kCachedValues)
            cache.clear();
        it = cache.emplace(nameSize, parseFontName(nameSize)).first;
    }
    // Returned as a copy, which a later clearing of the cache doesn't touch.
    return it->second;
}

QFont defaultDialogFont() {
    QFont font(QStringLiteral("Nimbus Sans"));
    font.setPixelSize(pixelsFromPoints(8));
    return font;
}

namespace {

std::optional<DialogFontMeasures>& dialogMeasures() {
    // Empty until the first request, and again after forgetFonts.
    static std::optional<DialogFontMeasures> measures;
    return measures;
}

} // namespace

DialogFontMeasures dialogFontMeasures() {
    auto& measures = dialogMeasures();
    if (!measures) {
        const QFontMetrics m(defaultDialogFont());
        measures = DialogFontMeasures{m.averageCharWidth(), m.height()};
    }
    return *measures;
}

bool queryPresParam(HWND hwnd, ULONG id, std::vector<uint8_t>& value, bool inherit) {
    // Without inherit the loop ends after the window itself. Only the exact id is looked for, not
    // its partner, and value stays as it was when nothing is found.
    for (Window* w = findWindow(hwnd); w; w = inherit ? findWindow(w->parent) : nullptr) {
        if (auto it = w->presParams.find(id); it != w->presParams.end()) {
            value = it->second;
            return true;
        }
    }
    return false;
}

QFont windowFont(HWND hwnd) {
    std::vector<uint8_t> value;
    if (!queryPresParam(hwnd, PP_FONTNAMESIZE, value))
        return defaultDialogFont();
    std::string name(value.begin(), value.end());
    // The stored bytes may include a terminating zero and more after it. Left in, they would
    // become part of the last attribute and of the cache key; without a zero the whole value is
    // the name.
    name = name.substr(0, name.find('\0'));
    return fontFromName(name);
}

bool windowForeground(HWND hwnd, QColor& colour) {
    return colourOf(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, colour);
}

bool windowBackground(HWND hwnd, QColor& colour) {
    return colourOf(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, colour);
}

namespace {

// The palettes in use, by their colours: a dialog's windows share a few.
using PaletteKey = std::pair<std::optional<QRgb>, std::optional<QRgb>>;
// A colour that isn't set is an empty optional, so "no foreground" and "black foreground" are
// separate entries.
std::map<PaletteKey, QPalette>& paletteCache() {
    static std::map<PaletteKey, QPalette> cache;
    return cache;
}

QPalette makePalette(const PaletteKey& key) {
    // Roles without a colour in the key keep what the application's palette gives them.
    QPalette palette = QApplication::palette();
    if (key.first) {
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, QColor::fromRgb(*key.first));
    }
    if (key.second) {
        for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(role, QColor::fromRgb(*key.second));
    }
    return palette;
}

} // namespace

QPalette presParamPalette(HWND hwnd) {
    PaletteKey key;
    QColor colour;
    // The key takes the colour only on success, as a failed search may leave an invalid one
    // behind. That also lets the background search reuse the variable.
    if (windowForeground(hwnd, colour))
        key.first = colour.rgb();
    if (windowBackground(hwnd, colour))
        key.second = colour.rgb();
    auto& cache = paletteCache();
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() >= kCachedValues)
            cache.clear();
        it = cache.emplace(key, makePalette(key)).first;
    }
    return it->second;
}

// The palettes go as well because they were copied from the application's palette. Whatever is
// asked for next is built anew.
void forgetFonts() {
    fontCache().clear();
    dialogMeasures().reset();
    paletteCache().clear();
}

} // namespace pm

using namespace pm;

ULONG WinQueryPresParam(HWND hwnd, ULONG id, ULONG id2, ULONG* foundId, ULONG cb, PVOID value,
                        ULONG options) {
    const bool inherit = !(options & QPF_NOINHERIT);
    for (Window* w = findWindow(hwnd); w; w = inherit ? findWindow(w->parent) : nullptr) {
        // Both ids are tried in one window before its parent, so id2 in the window itself wins
        // over id in the parent. An id of zero is skipped.
        for (ULONG wanted : {id, id2}) {
            if (!wanted)
                continue;
            auto it = w->presParams.find(wanted);
            if (it == w->presParams.end())
                continue;
            if (foundId)
                *foundId = wanted;
            // A longer value is cut to cb bytes and the result is the number copied. With cb 0 a
            // value that is found also gives 0; only foundId, which is written on a find alone,
            // tells the two apart.
            const ULONG n = std::min<ULONG>(cb, static_cast<ULONG>(it->second.size()));
            if (value && n)
                std::memcpy(value, it->second.data(), n);
            return n;
        }
    }
    return 0;
}
