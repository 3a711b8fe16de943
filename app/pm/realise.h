// Realising windows: the widget of a window is made when the window first
// comes on the screen, or when an operation needs the toolkit (focus,
// selection, a picture of the window). Until then the record alone answers.
#pragma once

#include "table.h"

namespace pm {

HWND hwndOfWidget(const QWidget* widget);
Window* windowOfWidget(const QWidget* widget);

// Makes the widgets of w and of its parents, as far as they have none; the
// children keep only their records. Gives w's widget, or null for the
// desktop and the object window.
QWidget* realise(Window& w);
// The same, and the widgets of every visible descendant, except the
// children of a control that makes their widgets itself.
QWidget* realiseTree(Window& w);
QWidget* realisedWidget(HWND hwnd);
// Whether the window and all its parents are shown, up to a window on the
// desktop, none of them keeping its children's widgets to itself.
bool onScreen(const Window& w);

// The widget follows the record's rectangle and z-order.
void placeWidget(Window& w);
void layOutChildren(Window& w);
void stackWidget(Window& w);

// Gives the widget the font and colours the window's parameters name, once
// per change. Before a widget goes under another parent than its window's
// parent's, holdLook makes it keep the font and colours it has.
void applyLook(Window& w);
void holdLook(QWidget* widget);

// The widget goes once control is back in the toolkit's loop (it may be
// inside one of its own event handlers).
void dropWidget(Window& w);

} // namespace pm
