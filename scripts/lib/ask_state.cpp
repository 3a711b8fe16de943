// Asks the window manager, as a pager or a key of its own would, to put an
// X window into a state: _NET_WM_STATE with "add" for maximized (both
// directions) or fullscreen. Usage: ask_state WINDOW-ID maximize|fullscreen
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool maximize = argc == 3 && std::strcmp(argv[2], "maximize") == 0;
    const bool fullscreen = argc == 3 && std::strcmp(argv[2], "fullscreen") == 0;
    char* end = nullptr;
    const Window window = argc == 3 ? std::strtoul(argv[1], &end, 0) : 0;
    if (!(maximize || fullscreen) || window == 0 || *end != '\0') {
        std::fprintf(stderr, "usage: %s WINDOW-ID maximize|fullscreen\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // add
    event.xclient.data.l[1] = long(XInternAtom(
        display, maximize ? "_NET_WM_STATE_MAXIMIZED_VERT" : "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[2] =
        maximize ? long(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False)) : 0;
    event.xclient.data.l[3] = 2; // from a pager
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
