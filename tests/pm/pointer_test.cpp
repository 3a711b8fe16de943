// System pointers: the wait pointer shows at once and the arrow ends it.
#include "internal.h"
#include "support.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

TEST(Pointer, WaitShowsAtOnceAndArrowEndsIt) {
    const HPOINTER wait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
    const HPOINTER arrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    ASSERT_NE(wait, NULLHANDLE);
    ASSERT_NE(arrow, NULLHANDLE);
    EXPECT_NE(wait, arrow);
    EXPECT_EQ(WinQuerySysPointer(HWND_DESKTOP, 999, FALSE), NULLHANDLE);

    ASSERT_TRUE(WinSetPointer(HWND_DESKTOP, wait));
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), wait);
    // Setting it twice does not stack up.
    WinSetPointer(HWND_DESKTOP, wait);
    WinSetPointer(HWND_DESKTOP, arrow);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), arrow);
    EXPECT_FALSE(WinSetPointer(HWND_DESKTOP, 0x1234));
}

} // namespace
