// What a failure shows the user: the exception's own text, the same in the window and in
// zarel-render.

#include "platform/system/Errors.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

TEST(Errors, FailureMessagesAreTheExceptionsOwnTexts)
{
    auto message = [](auto thrown) {
        try {
            throw thrown;
        } catch (...) {
            return FailureMessage(std::current_exception());
        }
    };
    EXPECT_EQ(message(EFCreateError("Zarel01.bmp")), "Cannot create file Zarel01.bmp");
    EXPECT_EQ(message(EOutOfResources()), "Out of system resources");
    EXPECT_EQ(message(std::bad_alloc()), "Out of memory");
    EXPECT_EQ(message(std::runtime_error("Stream write error")), "Stream write error");
    EXPECT_EQ(message(EFCreateError("pics/Zarel01.bmp", "Permission denied")), "Cannot create file pics/Zarel01.bmp")
        << "the window's box shows no reason";
    EXPECT_EQ(message(EWriteError("pics/Zarel01.bmp", "No space left on device")), "Stream write error");
    EXPECT_EQ(message(42), "Unknown failure");
    EXPECT_EQ(FailureMessage(nullptr), "Unknown failure");
}

// zarel-render tells more: the name as it shows it, and the reason where there is one.
TEST(Errors, FileFailuresGiveTheNameAndTheReason)
{
    const struct {
        EFileError Failure;
        const char* Shown;
        const char* Text;
    } cases[] = {
        {EFCreateError("a\nb", "Permission denied"), "$'a\\nb'", "Cannot create file $'a\\nb': Permission denied"},
        {EFCreateError("Zarel01.bmp"), "Zarel01.bmp", "Cannot create file Zarel01.bmp"},
        {EWriteError("q.gif", "No space left on device"), "q.gif", "Stream write error: q.gif: No space left on device"},
        {EWriteError(), "", "Stream write error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Failure.WithReason(c.Shown), c.Text);
}
