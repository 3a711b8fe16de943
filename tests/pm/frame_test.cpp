// Standard windows: the frame from its creation flags, the client built
// inside the creation, placement on the screen, and Close ending the loop.
#include "internal.h"
#include "support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

// clientProc sets both handles on WM_CREATE, and nothing clears them between tests. SetUp creates
// a client for each test, so they name that test's windows until another FrameTestClient is
// created.
HWND clientSeenInCreate = NULLHANDLE;
HWND childMadeInCreate = NULLHANDLE;

// Logs the message before handling it, so loggedFor also finds those that go on to the default
// procedure. The null answer to WM_CREATE lets the creation go on; TRUE there would refuse it.
MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    messageLog.push_back({hwnd, msg, mp1, mp2});
    switch (msg) {
    case WM_CREATE:
        clientSeenInCreate = hwnd;
        // The client is parent and owner, so the static goes when the client does. Its size of 428
        // by 352 covers the whole client once the frame is placed at 428 by 370.
        childMadeInCreate = WinCreateWindow(hwnd, WC_STATIC, "inside", SS_TEXT | WS_VISIBLE, 0, 0,
                                            428, 352, hwnd, HWND_TOP, 100, nullptr, nullptr);
        return nullptr;
    case WM_ERASEBACKGROUND:
        // TRUE asks the frame to fill the client's area itself;
        // ClientAsksTheFrameToEraseItsBackground looks for the white this leaves.
        return MRFROMLONG(TRUE);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// With neither a sizing border nor a maximise button among the flags, the tests expect equal
// minimum and maximum sizes and no maximise hint.
constexpr ULONG kFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON | FCF_BORDER |
                         FCF_SHELLPOSITION | FCF_TASKLIST | FCF_ICON;

class StdWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        drainQueue();
        messageLog.clear();
        WinRegisterClass(hab, "FrameTestClient", clientProc, CS_SIZEREDRAW, 0);
        // The call takes the flags through a pointer to a variable, so the constant is copied
        // first.
        ULONG flags = kFlags;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "FrameTestClient", "Quindle", 0,
                                   NULLHANDLE, 111, &client);
    }
    void TearDown() override {
        // Destroying the frame takes the client and its child along. The queue is drained
        // afterwards, so that messages posted on the way do not reach the next test.
        WinDestroyWindow(frame);
        drainQueue();
    }
    QWidget* frameWidget() const { return pm::realisedWidget(frame); }
    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
};

TEST_F(StdWindow, ClientIsCreatedInsideTheFrameCreation) {
    ASSERT_NE(frame, NULLHANDLE);
    EXPECT_EQ(clientSeenInCreate, client);
    EXPECT_EQ(WinQueryWindow(client, QW_PARENT), frame);
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    EXPECT_TRUE(WinIsWindow(hab, childMadeInCreate));
    EXPECT_FALSE(WinIsWindowVisible(frame)) << "frame style 0: not shown yet";
}

TEST_F(StdWindow, TitleButtonsAndFixedSize) {
    QWidget* w = frameWidget();
    EXPECT_EQ(w->windowTitle(), "Quindle");
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

    // The height splits as 370 - 18 = 352: the widget and the client answer 352, while the frame's
    // own position query still answers the full 370.
    WinSetWindowPos(frame, NULLHANDLE, 68, 40, 428, 370, SWP_SIZE | SWP_MOVE);
    EXPECT_EQ(w->minimumSize(), w->maximumSize()) << "no sizing border";
    // The platform's title bar takes the frame's top 18 pixels; the window
    // manager's decorations lie around the client.
    EXPECT_EQ(w->size(), QSize(428, 352));
    SWP swp;
    WinQueryWindowPos(client, &swp);
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
              (std::vector<LONG>{0, 0, 428, 352}));
    WinQueryWindowPos(frame, &swp);
    EXPECT_EQ((std::vector<LONG>{swp.x, swp.y, swp.cx, swp.cy}),
              (std::vector<LONG>{68, 40, 428, 370}));
}

TEST_F(StdWindow, PlacedFromTheLowerLeftOfTheScreenShownAndActive) {
    WinSetWindowPos(frame, NULLHANDLE, 68, 40, 428, 370,
                    SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    QWidget* w = frameWidget();
    // The platform measures y upwards from the bottom of the screen, Qt downwards from the top. On
    // a screen 1080 high, the widget's top edge is expected at 1080 - 40 - 352 = 688.
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    // No window manager tells its decorations here: the client's lower-left
    // corner is the frame's.
    EXPECT_EQ(w->geometry(), QRect(68, screenHeight - 40 - 352, 428, 352));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(WinIsWindowVisible(frame));
    EXPECT_TRUE(WinIsWindowVisible(childMadeInCreate));
}

// Close from the window manager or the system menu, and Alt+F4 pressed in
// the window (which the frame's system menu answers where no window manager
// takes the key), both reach the client as WM_CLOSE and end the loop.
struct CloseRequest {
    const char* name;
    // Receives both widgets, and each case uses the one it needs: the frame for a close event, the
    // child in the client for a key press.
    void (*request)(QWidget* frame, QWidget* focus);
    USHORT source; // of the frame's WM_SYSCOMMAND
};

// GoogleTest finds this by argument type and prints the case's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const CloseRequest& request, std::ostream* out) {
    *out << request.name;
}

class StdWindowClose : public StdWindow, public ::testing::WithParamInterface<CloseRequest> {};

TEST_P(StdWindowClose, ReachesTheClientAsWmCloseAndEndsTheLoop) {
    WinSetWindowPos(frame, NULLHANDLE, 68, 40, 428, 370, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    // Drops what creation and showing logged, so that the check on the client's messages sees the
    // close alone.
    messageLog.clear();
    GetParam().request(frameWidget(), pm::realisedWidget(childMadeInCreate));
    EXPECT_TRUE(frameWidget()->isVisible()) << "the frame stays until the program ends";
    QMSG m;
    // Looks without removing: the loop below still gets the message, and an empty queue fails here
    // instead of leaving WinGetMsg waiting.
    ASSERT_TRUE(WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_NOREMOVE)) << "nothing was posted";
    std::vector<std::pair<HWND, ULONG>> dispatched;
    std::vector<std::pair<USHORT, USHORT>> commands; // command, source
    // WinGetMsg answers FALSE on WM_QUIT, which ends the loop and leaves that message in m for the
    // check below. The limit of ten stops a run in which messages keep coming without a quit.
    while (WinGetMsg(hab, &m, NULLHANDLE, 0, 0) && dispatched.size() < 10) {
        dispatched.emplace_back(m.hwnd, m.msg);
        if (m.msg == WM_SYSCOMMAND)
            commands.emplace_back(SHORT1FROMMP(m.mp1), SHORT1FROMMP(m.mp2));
        // Dispatching drives the chain: the frame's WM_SYSCOMMAND leads to WM_CLOSE for the
        // client, and clientProc leaves that to the default procedure, after which WM_QUIT ends
        // the loop.
        WinDispatchMsg(hab, &m);
    }
    EXPECT_EQ(m.msg, WM_QUIT);
    EXPECT_EQ(dispatched,
              (std::vector<std::pair<HWND, ULONG>>{{frame, WM_SYSCOMMAND}, {client, WM_CLOSE}}));
    EXPECT_EQ(loggedFor(client), (std::vector<ULONG>{WM_CLOSE}));
    EXPECT_EQ(commands, (std::vector<std::pair<USHORT, USHORT>>{{SC_CLOSE, GetParam().source}}));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, StdWindowClose,
    ::testing::Values(CloseRequest{"CloseEvent", [](QWidget* f, QWidget*) { f->close(); },
                                   CMDSRC_MENU},
                      CloseRequest{"AltF4",
                                   [](QWidget*, QWidget* focus) {
                                       QKeyEvent press(QEvent::KeyPress, Qt::Key_F4,
                                                       Qt::AltModifier);
                                       QCoreApplication::sendEvent(focus, &press);
                                   },
                                   CMDSRC_ACCELERATOR}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(StdWindow, AltF4LeavesAFrameWithoutSystemMenuOpen) {
    ULONG flags = FCF_TITLEBAR | FCF_BORDER;
    HWND plain = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "FrameTestClient", "Plain", 0,
                                    NULLHANDLE, 0, nullptr);
    // Clears what creating the second frame posted, so a message found after the key press can
    // only come from the key.
    drainQueue();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F4, Qt::AltModifier);
    QCoreApplication::sendEvent(pm::realisedWidget(plain), &press);
    QMSG m;
    EXPECT_FALSE(WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_REMOVE));
    WinDestroyWindow(plain);
}

TEST_F(StdWindow, ClientAsksTheFrameToEraseItsBackground) {
    WinSetWindowPos(frame, NULLHANDLE, 68, 40, 428, 370, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    // The child covers the client, so it has to go before the pixel at 200, 200 can show the
    // background.
    WinDestroyWindow(childMadeInCreate);
    const QImage image = frameWidget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(200, 200), QColor(Qt::white));
}

TEST(StdWindowFailure, ClientThatRefusesCreationLeavesNoFrame) {
    WinRegisterClass(
        hab, "RefusingClient",
        [](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) -> MRESULT {
            // TRUE in answer to WM_CREATE refuses the creation, which must then undo the frame
            // made around the client.
            if (msg == WM_CREATE)
                return MRFROMLONG(TRUE);
            return WinDefWindowProc(h, msg, mp1, mp2);
        },
        0, 0);
    ULONG flags = kFlags;
    // Starts as something other than NULLHANDLE, so the check below shows that the failed call
    // reset it.
    HWND client = 1;
    EXPECT_EQ(WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "RefusingClient", "x", 0, NULLHANDLE, 111,
                                 &client),
              NULLHANDLE);
    EXPECT_EQ(client, NULLHANDLE);
    // Goes through the desktop's children, because a frame left behind would still be there under
    // its title "x" although no handle was returned.
    HENUM e = WinBeginEnumWindows(HWND_DESKTOP);
    for (HWND h; (h = WinGetNextWindow(e)) != NULLHANDLE;) {
        char text[8] = "";
        WinQueryWindowText(h, sizeof text, text);
        EXPECT_STRNE(text, "x");
    }
    WinEndEnumWindows(e);
}

} // namespace
