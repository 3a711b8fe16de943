// Runs a program and measures the time until its top-level window named NAME
// is mapped and painted: mapped is the server's MapNotify, painted is more
// than half of the window's pixels differing from what the screen showed
// there before the program started. Then asks the window to close, as a
// window manager's close button does, and waits for the program to end.
// The same detection serves every program the benchmark compares.
//
// Usage: shown_probe NAME COMMAND [ARGUMENT...]
// Prints "milliseconds" on standard output and exits with the program's
// status; 3 when no such window is painted within ten seconds.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "ask_to_close.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(1);
constexpr auto kLinger = std::chrono::milliseconds(300);
// Every fourth pixel across and down is enough to tell a painted window.
constexpr int kSampleStep = 4;

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using Image = std::unique_ptr<XImage, ImageDeleter>;

std::string windowName(Display* display, Window window) {
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    for (auto [property, type] : {std::pair{netName, utf8}, std::pair{Atom(XA_WM_NAME), Atom(0)}}) {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, 0, 256, False,
                               type ? type : AnyPropertyType, &actualType, &format, &count, &after,
                               &data) == Success &&
            data) {
            std::string name(reinterpret_cast<char*>(data), count);
            XFree(data);
            if (!name.empty())
                return name;
        }
    }
    return {};
}

// A snapshot of the whole screen before the program starts.
Image screenImage(Display* display) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    return Image(XGetImage(display, root, 0, 0, unsigned(attributes.width),
                           unsigned(attributes.height), AllPlanes, ZPixmap));
}

bool painted(Display* display, Window window, XImage* before) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    const int width = attributes.width, height = attributes.height;
    Image now(
        XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap));
    if (!now)
        return false;
    long changed = 0, total = 0;
    for (int row = 0; row < height; row += kSampleStep) {
        for (int column = 0; column < width; column += kSampleStep) {
            const int sx = x + column, sy = y + row;
            if (sx < 0 || sy < 0 || sx >= before->width || sy >= before->height)
                continue;
            ++total;
            if (XGetPixel(now.get(), column, row) != XGetPixel(before, sx, sy))
                ++changed;
        }
    }
    return total > 0 && changed * 2 > total;
}

int waitForChild(pid_t child) {
    int status = 0;
    if (waitpid(child, &status, 0) < 0)
        return 1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The window named name once the server has mapped it; 0 until then.
Window mappedWindow(Display* display, const std::string& name) {
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        Window candidate = 0;
        if (event.type == MapNotify)
            candidate = event.xmap.window;
        else if (event.type == PropertyNotify)
            candidate = event.xproperty.window;
        if (!candidate)
            continue;
        if (windowName(display, candidate) == name)
            return candidate;
        // A window may be named after it is mapped.
        if (event.type == MapNotify)
            XSelectInput(display, candidate, PropertyChangeMask);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s NAME COMMAND [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    const std::string name = argv[1];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    const Image before = screenImage(display);
    XSync(display, False);

    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }
    if (child < 0)
        return 2;

    Window window = 0;
    while (Clock::now() - started < kTimeout) {
        if (!window)
            window = mappedWindow(display, name);
        if (window && painted(display, window, before.get()))
            break;
        std::this_thread::sleep_for(kPollInterval);
    }
    const auto shown = Clock::now();
    if (!window || shown - started >= kTimeout) {
        std::fprintf(stderr, "%s: no window %s painted\n", argv[0], name.c_str());
        kill(child, SIGTERM);
        waitForChild(child);
        return 3;
    }
    std::printf(
        "%lld\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(shown - started).count()));
    std::fflush(stdout);
    std::this_thread::sleep_for(kLinger);
    askToClose(display, window);
    const int status = waitForChild(child);
    XCloseDisplay(display);
    return status;
}
