/*
 * Runs one PM session around all tests: the environment sets hab, creates the message queue and
 * registers kLogClass before the first test, then terminates the session after the last.
 */
#include "support.h"

#include <gtest/gtest.h>

HAB hab = NULLHANDLE;

namespace {

class PmEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        hab = WinInitialize(0);
        WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, kLogClass, logProc, CS_SIZEREDRAW, 0);
    }
    void TearDown() override { WinTerminate(hab); }
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new PmEnvironment);
    return RUN_ALL_TESTS();
}
