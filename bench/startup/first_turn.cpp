// Times the first turn to every page of the program's notebook, with the
// paint that follows, against a second turn to the same page: the first
// turn makes the page's widgets. Runs the program's own start-up on the
// display it is given, with the report the environment names.
// Prints the median and the slowest turn in milliseconds.
#include "shell.h"
#include "startup.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double turnTo(ULONG page) {
    const auto start = Clock::now();
    WinSendMsg(notebook, BKM_TURNTOPAGE, MPFROMLONG(page), nullptr);
    PmFlush();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

ULONG pageAfter(ULONG page, USHORT how) {
    return LONGFROMMR(WinSendMsg(notebook, BKM_QUERYPAGEID, MPFROMLONG(page), MPFROMSHORT(how)));
}

void print(const char* what, std::vector<double> times) {
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    std::printf("%s: median %.2f ms, slowest %.2f ms over %zu pages\n", what,
                times[times.size() / 2], times.back(), times.size());
}

} // namespace

int main() {
    HMQ queue = NULLHANDLE;
    HWND frame = NULLHANDLE;
    if (!startUp(&queue, &frame))
        return 1;
    PmFlush();
    const ULONG first = pageAfter(0, BKA_FIRST);
    std::vector<double> firstTurns, secondTurns;
    for (ULONG page = pageAfter(first, BKA_NEXT); page; page = pageAfter(page, BKA_NEXT))
        firstTurns.push_back(turnTo(page));
    for (ULONG page = pageAfter(first, BKA_NEXT); page; page = pageAfter(page, BKA_NEXT))
        secondTurns.push_back(turnTo(page));
    print("first turn to a page", firstTurns);
    print("later turn to a page", secondTurns);
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(queue);
    WinTerminate(anchorBlock);
    return 0;
}
