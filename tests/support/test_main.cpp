// The main of every test program: the program's static objects exist before
// the tests run, exactly as they do before the program's main routine.
#include <gtest/gtest.h>

#include "base/base.h"
#include "app/static_objects.h"
#include "tests/support/message_box_guard.h"

namespace testing_support {
bool RunChildIfAsked(int argc, char** argv, int* exitCode);
}

int main(int argc, char** argv) {
    RunStaticConstructors();
    int code = 0;
    if (testing_support::RunChildIfAsked(argc, argv, &code)) return code;
    testing::InitGoogleTest(&argc, argv);
    testing_support::StartMessageBoxGuard();
    code = RUN_ALL_TESTS();
    testing_support::StopMessageBoxGuard();
    RunExitFunctions();
    return code;
}
