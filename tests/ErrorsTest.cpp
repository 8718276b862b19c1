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
    EXPECT_EQ(message(42), "Unknown failure");
    EXPECT_EQ(FailureMessage(nullptr), "Unknown failure");
}
