// The program's own start-up, step by step, in one process: the toolkit's
// start (WinInitialize, which the start-up calls again and then finds
// done), the message queue, the wait feedback with the report command, the
// client building the notebook inside the frame's creation, and the frame
// placed, shown and painted. The seams are the start-up's own: the class
// registration it calls and the client procedure it registers. Then the
// display check alone, as start-up runs it. Prints "step milliseconds"
// lines; run.sh takes the medians over several processes.
#include "client.h"
#include "display_probe.h"
#include "shell.h"
#include "startup.h"

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point last;

void step(const char* name) {
    const Clock::time_point now = Clock::now();
    std::printf("%s %.2f\n", name, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
}

MRESULT timedClient(HWND client, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_CREATE)
        return clientProc(client, msg, mp1, mp2);
    step("wait-feedback-and-report-command");
    MRESULT result = clientProc(client, msg, mp1, mp2);
    step("client-builds-the-notebook");
    return result;
}

BOOL timedRegistration(HAB hab, PCSZ name, PFNWP, ULONG style, ULONG words) {
    step("message-queue");
    return WinRegisterClass(hab, name, timedClient, style, words);
}

} // namespace

int main() {
    last = Clock::now();
    WinInitialize(0);
    step("toolkit-start");
    registerClass = timedRegistration;
    HMQ queue = NULLHANDLE;
    HWND frame = NULLHANDLE;
    // The wait feedback and the report command run between the class
    // registration and the frame's creation.
    if (!startUp(&queue, &frame))
        return 1;
    step("frame-placed-shown-painted");
    pm::displayProblem();
    step("display-check-alone");
    WinDestroyWindow(frame);
    WinDestroyMsgQueue(queue);
    WinTerminate(anchorBlock);
    return 0;
}
