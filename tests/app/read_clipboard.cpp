// Prints the text on the X clipboard (CLIPBOARD as UTF8_STRING), as any
// other client would paste it. Waits up to the given seconds for the
// owner's answer; exits 1 when there is none or the clipboard is empty.
// Usage: read_clipboard SECONDS
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <sys/select.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The SelectionNotify for our request, or false when the time is up.
bool awaitAnswer(Display* display, Clock::time_point deadline, XEvent& event) {
    while (Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (event.type == SelectionNotify)
                return true;
        }
        const int fd = ConnectionNumber(display);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{0, 50000};
        select(fd + 1, &readable, nullptr, nullptr, &wait);
    }
    return false;
}

std::string propertyText(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 65536, True, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return text;
}

} // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "read_clipboard: cannot open the display\n");
        return 1;
    }
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "READ_CLIPBOARD", False);
    XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
    XFlush(display);
    XEvent event;
    std::string text;
    if (awaitAnswer(display, Clock::now() + std::chrono::seconds(seconds), event) &&
        event.xselection.property != None)
        text = propertyText(display, window, property);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    if (text.empty())
        return 1;
    std::printf("%s\n", text.c_str());
    return 0;
}
