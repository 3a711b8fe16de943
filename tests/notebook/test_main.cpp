/*
 * Creates a PM session and its message queue around the test run; just listing the tests needs
 * neither.
 */
#include "pm.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    const HAB hab = WinInitialize(0);
    WinCreateMsgQueue(hab, 0);
    const int status = RUN_ALL_TESTS();
    WinTerminate(hab);
    return status;
}
