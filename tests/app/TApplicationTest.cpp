// The application's pure rules: the title taken from the program file and the centring offset.

#include "platform/ui/TApplication.h"
#include "platform/ui/TForm.h"

#include <gtest/gtest.h>

// Runs ApplicationTitle and CenteredOffset over tables of inputs and expected results, printing
// the input that fails; it creates neither an application object nor a window.
TEST(TApplicationTest, TitleIsTheProgramNameUpToItsFirstDotWithLaterLettersLowered)
{
    const struct {
        const char* Path;
        const char* Title;
    } cases[] = {
        {"/usr/local/bin/zarel", "zarel"},
        {"zarel", "zarel"},
        {"/opt/ZAREL.EXE", "Zarel"},
        {"/home/u/build.dir/zArEl.x.y", "zarel"},
        {"/tmp/TZarelFormTest", "Tzarelformtest"},
        {"/usr/bin/zarel-2", "zarel-2"},
        {"/usr/bin/.hidden", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplicationTitle(c.Path), c.Title) << c.Path;
}

TEST(TApplicationTest, CentringOffsetIsHalfTheSpareRoomTruncatedAndNeverNegative)
{
    // Half the spare room is cut to a whole number: 1024 - 269 = 755 gives 377. A window wider
    // than the screen gives 0, where 199 - 268 = -69 would halve to -34.
    const struct {
        int Screen;
        int Window;
        int Offset;
    } cases[] = {
        {1024, 268, 378},
        {1024, 269, 377},
        {268, 268, 0},
        {200, 268, 0},
        {199, 268, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CenteredOffset(c.Screen, c.Window), c.Offset) << c.Screen << " " << c.Window;
}

