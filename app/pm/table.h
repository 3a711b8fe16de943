// The window table, the lowest part of the layer: every window is a record
// here that holds all its state, whether or not a widget shows it. Nothing
// in this part calls anything above it.
#pragma once

#include "pm.h"

#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class QPalette;

namespace pm {

struct Window;
struct TopLevelState;

// What a control keeps per window, and the questions the layer asks the
// control about its widget.
struct ControlState {
    virtual ~ControlState() = default;
    // The widget has just been made, placed and given its font and colours:
    // the control sets it up from what it keeps.
    virtual void realised(Window&) {}
    // The window's visible children have their widgets now.
    virtual void childrenRealised(Window&) {}
    // Whether the widgets of the window's children are the control's to make
    // (a notebook makes only the page on top).
    virtual bool realisesChildren() const { return false; }
    // The control's own touch to the palette its parameters give.
    virtual void adjustPalette(const Window&, QPalette&) const {}
    // A static text takes the widget of a field as the one it labels (for a
    // screen reader); false where it is no such label.
    virtual bool labels(Window&, QWidget*) { return false; }
    // What a frame keeps as a top-level window; null for other controls.
    virtual TopLevelState* topLevel() { return nullptr; }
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
    std::unique_ptr<ControlState> state;
    // Made when the window first comes on the screen, or when an operation
    // needs the toolkit; null until then.
    QPointer<QWidget> widget;
};

template <class State> State* stateOf(const Window& w) {
    return dynamic_cast<State*>(w.state.get());
}

// The classes: a window procedure and what makes the widget (nothing for
// the plain widget of a registered class).
using WidgetFactory = QWidget* (*)(Window& w, QWidget* parent);
struct WindowClass {
    PFNWP proc = nullptr;
    ULONG style = 0;
    WidgetFactory factory = nullptr;
};
void registerClass(PCSZ name, PFNWP proc, ULONG style, WidgetFactory factory);
const WindowClass* findClass(const std::string& name);

// Records. A new one gets the next handle; the desktop and the object
// window have rows of their own, so that every window has a parent row.
Window* findWindow(HWND hwnd);
Window& addWindow();
void eraseWindow(HWND hwnd);
void resetTable();
bool isTopLevel(const Window& w);
bool isPseudoWindow(HWND hwnd);

// Z-order of the records: HWND_TOP, HWND_BOTTOM or behind a sibling.
void insertChild(Window& parent, HWND child, HWND insertBehind);
void removeChild(Window& parent, HWND child);

} // namespace pm
