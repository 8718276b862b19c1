// Entry of the window tests: one application object for the whole test program, on Qt's
// offscreen platform unless another one is asked for.

#include "platform/ui/TApplication.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgumentCount = 1;
    TApplication application(qtArgumentCount, argv);
    return RUN_ALL_TESTS();
}
