// Messages: sent ones reach the procedure at once, posted ones wait for the
// loop; creation and destruction send their messages in order; the default
// procedure ends the loop on WM_CLOSE.
#include "support.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

class Messages : public ::testing::Test {
  protected:
    // The queue and the log are shared by the whole run, so both start empty. The log is cleared
    // last, which also drops whatever draining may have added to it.
    void SetUp() override {
        drainQueue();
        messageLog.clear();
    }
    // Only top-level windows are listed in made, because a child is destroyed with its parent. The
    // queue is drained afterwards so that nothing left over reaches the next test.
    void TearDown() override {
        for (HWND h : made)
            WinDestroyWindow(h);
        drainQueue();
    }
    // A window on the desktop is recorded for TearDown; a child is not, as its parent takes it
    // along. The creation test looks for the id 7 in lastCreate.
    HWND make(HWND parent = HWND_DESKTOP, ULONG style = 0, LONG cx = 100, LONG cy = 50) {
        HWND h = WinCreateWindow(parent, kLogClass, "", style, 0, 0, cx, cy, NULLHANDLE, HWND_TOP,
                                 7, nullptr, nullptr);
        if (parent == HWND_DESKTOP)
            made.push_back(h);
        return h;
    }
    std::vector<HWND> made;
};

// Logs each message and answers WM_USER with the sum of its two parameters, so a test can tell
// from the result alone that this procedure ran: 40 and 2 give 42.
MRESULT answerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    messageLog.push_back({hwnd, msg, mp1, mp2});
    if (msg == WM_USER)
        return MRFROMLONG(LONGFROMMP(mp1) + LONGFROMMP(mp2));
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(Messages, SentMessageRunsTheProcedureAtOnceAndGivesItsResult) {
    WinRegisterClass(hab, "Answer", answerProc, 0, 0);
    HWND h = WinCreateWindow(HWND_DESKTOP, "Answer", "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1,
                             nullptr, nullptr);
    made.push_back(h);
    messageLog.clear();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, WM_USER, MPFROMLONG(40), MPFROMLONG(2))), 42u);
    ASSERT_EQ(messageLog.size(), 1u);
    EXPECT_EQ(messageLog[0].msg, WM_USER);
    // Adding 1000 gives a handle that belongs to no window here; sending to it yields a null
    // result.
    EXPECT_EQ(WinSendMsg(h + 1000, WM_USER, nullptr, nullptr), nullptr);
}

// Must hold the replaced procedure before addingProc gets its first message, because addingProc
// calls through it every time.
PFNWP answerBefore = nullptr;

// Adds 100 to what the procedure before it answers.
MRESULT addingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The old procedure runs first and logs the message, so one send leaves one log entry. Only
    // the WM_USER answer is raised: 40 + 2 = 42 becomes 142.
    const MRESULT before = answerBefore(hwnd, msg, mp1, mp2);
    return msg == WM_USER ? MRFROMLONG(LONGFROMMR(before) + 100) : before;
}

TEST_F(Messages, SubclassingPutsTheNewProcedureFirstAndGivesTheOldOne) {
    WinRegisterClass(hab, "Answer", answerProc, 0, 0);
    HWND h = WinCreateWindow(HWND_DESKTOP, "Answer", "", 0, 0, 0, 10, 10, NULLHANDLE, HWND_TOP, 1,
                             nullptr, nullptr);
    made.push_back(h);
    answerBefore = WinSubclassWindow(h, addingProc);
    EXPECT_EQ(answerBefore, answerProc);
    messageLog.clear();
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, WM_USER, MPFROMLONG(40), MPFROMLONG(2))), 142u);
    EXPECT_EQ(messageLog.size(), 1u) << "the old procedure still gets the message it is handed";

    // A null procedure, an unknown handle and the desktop are each refused with a null result. The
    // send after them still gives 1 + 2 + 100 = 103, so addingProc is still in place.
    EXPECT_EQ(WinSubclassWindow(h, nullptr), nullptr);
    EXPECT_EQ(WinSubclassWindow(h + 1000, addingProc), nullptr);
    EXPECT_EQ(WinSubclassWindow(HWND_DESKTOP, addingProc), nullptr);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, WM_USER, MPFROMLONG(1), MPFROMLONG(2))), 103u)
        << "a refused subclassing changes nothing";
    // Putting the first procedure back hands out addingProc as the one replaced, and the answer
    // falls back to the plain sum, 3.
    EXPECT_EQ(WinSubclassWindow(h, answerProc), addingProc);
    EXPECT_EQ(LONGFROMMR(WinSendMsg(h, WM_USER, MPFROMLONG(1), MPFROMLONG(2))), 3u);
}

TEST_F(Messages, PostedMessagesWaitAndArriveInOrderUntilQuit) {
    HWND h = make();
    messageLog.clear();
    ASSERT_TRUE(WinPostMsg(h, WM_USER + 1, MPFROMLONG(1), nullptr));
    ASSERT_TRUE(WinPostMsg(h, WM_USER + 2, nullptr, nullptr));
    // Posted last and to no window, so the loop below gets both user messages before it ends.
    ASSERT_TRUE(WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr));
    EXPECT_TRUE(messageLog.empty()) << "posting must not call the procedure";

    QMSG m;
    std::vector<ULONG> got;
    // WinGetMsg returns FALSE for WM_QUIT but still fills m, which is checked after the loop. The
    // got list shows what was fetched and the log what was dispatched; both must keep the posting
    // order.
    while (WinGetMsg(hab, &m, NULLHANDLE, 0, 0)) {
        got.push_back(m.msg);
        WinDispatchMsg(hab, &m);
    }
    EXPECT_EQ(m.msg, WM_QUIT);
    EXPECT_EQ(got, (std::vector<ULONG>{WM_USER + 1, WM_USER + 2}));
    EXPECT_EQ(loggedFor(h), (std::vector<ULONG>{WM_USER + 1, WM_USER + 2}));
    EXPECT_FALSE(WinPostMsg(h + 1000, WM_USER, nullptr, nullptr));
}

TEST_F(Messages, GetMsgWaitsInTheToolkitLoopForAPostedMessage) {
    HWND h = make();
    // Only a toolkit timer, run by the loop inside WinGetMsg, posts.
    QTimer::singleShot(20, [h] { WinPostMsg(h, WM_USER + 5, nullptr, nullptr); });
    QMSG m;
    // The queue is still empty here, so the call must keep toolkit events running until the 20 ms
    // timer fires; a wait that ignored them would never return.
    ASSERT_TRUE(WinGetMsg(hab, &m, NULLHANDLE, 0, 0));
    EXPECT_EQ(m.msg, WM_USER + 5);
    EXPECT_EQ(m.hwnd, h);
}

TEST_F(Messages, GetMsgHonoursTheWindowAndRangeFilter) {
    HWND a = make(), b = make();
    WinPostMsg(a, WM_USER + 1, nullptr, nullptr);
    WinPostMsg(b, WM_USER + 2, nullptr, nullptr);
    WinPostMsg(b, WM_USER + 9, nullptr, nullptr);
    QMSG m;
    // The range skips WM_USER + 2 although it was posted to the same window earlier. It stays
    // queued for the next call, where 0, 0 lifts the range but keeps the window filter; a null
    // window then accepts the message for a.
    ASSERT_TRUE(WinGetMsg(hab, &m, b, WM_USER + 5, WM_USER + 10));
    EXPECT_EQ(m.msg, WM_USER + 9);
    ASSERT_TRUE(WinGetMsg(hab, &m, b, 0, 0));
    EXPECT_EQ(m.msg, WM_USER + 2);
    ASSERT_TRUE(WinGetMsg(hab, &m, NULLHANDLE, 0, 0));
    EXPECT_EQ(m.hwnd, a);
}

TEST_F(Messages, DefaultCloseHandlingPostsQuitAndEndsTheLoop) {
    HWND h = make();
    // The default procedure answers with a WM_QUIT that carries the closed window's handle, so the
    // first fetch already ends the loop.
    WinSendMsg(h, WM_CLOSE, nullptr, nullptr);
    QMSG m;
    EXPECT_FALSE(WinGetMsg(hab, &m, NULLHANDLE, 0, 0));
    EXPECT_EQ(m.msg, WM_QUIT);
    EXPECT_EQ(m.hwnd, h);
}

TEST_F(Messages, CreationSendsCreateThenSizeThenShow) {
    HWND h = make(HWND_DESKTOP, 0);
    // lastCreate holds only the latest creation, so the parent's values are checked before the
    // child is made.
    EXPECT_EQ(lastCreate.cx, 100);
    EXPECT_EQ(lastCreate.hwndParent, HWND_DESKTOP);
    EXPECT_EQ(lastCreate.id, 7u);
    HWND child = make(h, WS_VISIBLE, 30, 20);
    // Without WS_VISIBLE there is no WM_SHOW, and creating the child adds nothing to the parent's
    // log.
    EXPECT_EQ(loggedFor(h), (std::vector<ULONG>{WM_CREATE, WM_SIZE}));
    EXPECT_EQ(loggedFor(child), (std::vector<ULONG>{WM_CREATE, WM_SIZE, WM_SHOW}));
    EXPECT_EQ(lastCreate.hwndParent, h);
}

// Answering TRUE to WM_CREATE refuses the window, and WinCreateWindow then returns NULLHANDLE, the
// same result as for an unregistered class.
MRESULT refuseCreate(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_CREATE)
        return MRFROMLONG(TRUE);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

TEST_F(Messages, ProcedureCanRefuseCreation) {
    WinRegisterClass(hab, "Refuses", refuseCreate, 0, 0);
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "Refuses", "", 0, 0, 0, 5, 5, NULLHANDLE, HWND_TOP, 1,
                              nullptr, nullptr),
              NULLHANDLE);
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "NoSuchClass", "", 0, 0, 0, 5, 5, NULLHANDLE, HWND_TOP,
                              1, nullptr, nullptr),
              NULLHANDLE);
}

TEST_F(Messages, DestroyingAWindowDestroysItsChildrenParentFirst) {
    HWND parent = make();
    HWND child = make(parent);
    HWND grandchild = make(child);
    messageLog.clear();
    ASSERT_TRUE(WinDestroyWindow(parent));
    // The parent is already gone, so TearDown must not destroy it again; a second destruction
    // fails, as the last check shows.
    made.clear();
    std::vector<HWND> order;
    // Other messages may be logged during destruction, so only WM_DESTROY counts for the order.
    for (const auto& m : messageLog) {
        if (m.msg == WM_DESTROY)
            order.push_back(m.hwnd);
    }
    EXPECT_EQ(order, (std::vector<HWND>{parent, child, grandchild}));
    for (HWND h : {parent, child, grandchild})
        EXPECT_FALSE(WinIsWindow(hab, h));
    EXPECT_FALSE(WinDestroyWindow(parent));
}

// Registration fails for an empty or null name, for a null procedure and for the name of a
// predefined class.
TEST(Registration, NeedsANameAndAProcedure) {
    EXPECT_FALSE(WinRegisterClass(hab, "", logProc, 0, 0));
    EXPECT_FALSE(WinRegisterClass(hab, nullptr, logProc, 0, 0));
    EXPECT_FALSE(WinRegisterClass(hab, "NoProc", nullptr, 0, 0));
    EXPECT_FALSE(WinRegisterClass(hab, WC_STATIC, logProc, 0, 0)) << "predefined";
    EXPECT_TRUE(WinRegisterClass(hab, "MyClass", logProc, CS_SIZEREDRAW, 0));
}

} // namespace
