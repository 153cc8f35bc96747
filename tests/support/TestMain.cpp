// One QApplication for the test process, on whichever Qt platform the environment names
// (offscreen unless told otherwise).
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/comctl/CommonControls.h"
#include "platform/shellapi/filesystem/SpecialFileGuard.h"
#include "tests/support/TestEnvironment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    PrepareTestEnvironment();
    // As the framework's entry point does.
    GuardQtFileOpens();
    int result = 0;
    {
        QApplication application(argc, argv);
        // As the framework's start-up does for the program.
        EnsureStandardControlClasses();
        result = RUN_ALL_TESTS();
    }
    RemoveTestEnvironment();
    return result;
}
