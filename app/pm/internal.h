// Inner workings of the windowing layer, shared by its source files.
// Qt is allowed here; nothing outside app/pm includes this header.
#pragma once

#include "pm.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QColor;
class QFont;
class QPalette;

namespace pm {

// Per-window data that a control keeps; each control derives its own.
struct ControlState {
    virtual ~ControlState() = default;
};

struct Window {
    HWND hwnd = NULLHANDLE;
    std::string className;
    PFNWP proc = nullptr;
    HWND parent = NULLHANDLE; // HWND_DESKTOP or HWND_OBJECT for top-level windows
    HWND owner = NULLHANDLE;
    ULONG id = 0;
    ULONG style = 0;
    std::string text; // code page 437
    LONG x = 0, y = 0, cx = 0, cy = 0;
    std::vector<HWND> children; // top of the z-order first
    std::map<ULONG, std::vector<uint8_t>> presParams;
    std::vector<ULONG> words;
    std::unique_ptr<ControlState> state;
    QPointer<QWidget> widget;
    // Frames: creation flags and the strip at the top that the window
    // manager's title bar takes on screen.
    ULONG frameFlags = 0;
    int titleBarHeight = 0;
    // Dialogs.
    bool isDialog = false;
    ULONG dismissResult = 0;
};

// Window table.
Window* findWindow(HWND hwnd);
Window* windowOfWidget(const QWidget* widget);
HWND hwndOfWidget(const QWidget* widget);
bool isTopLevel(const Window& w);
// Z-order: HWND_TOP, HWND_BOTTOM or behind a sibling.
void insertChild(Window& parent, Window& child, HWND insertBehind);
void removeChild(Window& parent, HWND child);

// Creates a window with its presentation parameters in place before
// WM_CREATE is sent.
struct PresParamValue {
    ULONG id;
    std::vector<uint8_t> value;
};
HWND createWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx,
                  LONG cy, HWND owner, HWND insertBehind, ULONG id, PVOID ctlData,
                  const std::vector<PresParamValue>& presParams);

// Predefined classes: a window procedure and the widget that backs the window.
using WidgetFactory = QWidget* (*)(Window& w, QWidget* parent);
void registerClass(PCSZ name, PFNWP proc, ULONG style, ULONG words, WidgetFactory factory);
void registerPredefinedClasses();
void destroyAllWindows();
MRESULT frameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT staticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT entryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT buttonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT mleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT notebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
QWidget* createFrameWidget(Window& w, QWidget* parent);
QWidget* createStaticWidget(Window& w, QWidget* parent);
QWidget* createEntryFieldWidget(Window& w, QWidget* parent);
QWidget* createButtonWidget(Window& w, QWidget* parent);
QWidget* createMleWidget(Window& w, QWidget* parent);
QWidget* createNotebookWidget(Window& w, QWidget* parent);
QWidget* createPlainWidget(Window& w, QWidget* parent);

// Geometry: the table holds PM coordinates, the widget follows them.
void placeWidget(Window& w);
void layOutChildren(Window& w);
void syncFromWidget(Window& w);
int screenHeight();
bool setWindowRect(Window& w, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
void showWindow(Window& w, bool show);
// Shows a top-level window and waits until it is really drawn.
void showAndPaint(QWidget* widget);
// Before a top-level window is mapped: a window without FCF_TASKLIST is
// left out of the window system's task bar.
void prepareToShowTopLevel(Window& w);

// Event bridge: turns the toolkit's events on a window's widget into messages.
void installBridge();
void removeBridge();
void flushDeletions();

// Code page 437.
QString fromCp437(const std::string& text);
QString fromCp437(const char* text);
std::string toCp437(const QString& text);

// Presentation parameters, fonts and colours.
bool queryPresParam(HWND hwnd, ULONG id, std::vector<uint8_t>& value, bool inherit = true);
QFont fontFromName(const std::string& nameSize);
QFont defaultDialogFont();
QFont windowFont(HWND hwnd);
bool windowForeground(HWND hwnd, QColor& colour);
bool windowBackground(HWND hwnd, QColor& colour);
QColor colourFromIndex(LONG index);
QColor colourFromRgb(ULONG rgb);
// The toolkit's palette with the window's own or inherited colours.
QPalette presParamPalette(HWND hwnd);
// Gives the widget the font and colours the window's parameters name, or
// the font and the palette given.
void applyPresParams(Window& w);
void applyPresParams(Window& w, const QPalette& palette);
// Before a widget goes under another parent than its window's parent's: it
// keeps the font and colours it has.
void holdPresParams(QWidget* widget);
// The default dialog font's average character width and height.
struct DialogFontMeasures {
    int averageWidth;
    int height;
};
DialogFontMeasures dialogFontMeasures();
// Fonts, their measures and palettes are made once while the toolkit runs.
void forgetFonts();

// Resources.
bool loadBitmap(HMODULE module, ULONG id, QImage& image);
bool loadPointer(HMODULE module, ULONG id, QImage& image);

// Messages.
MRESULT sendMsg(HWND hwnd, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr);
void ensureApplication();

// Dialogs: the width and height of a dialog unit come from the default
// dialog font.
LONG dialogUnitsToPixelsX(LONG units);
LONG dialogUnitsToPixelsY(LONG units);

} // namespace pm
