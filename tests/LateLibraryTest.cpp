// Libraries loaded by the code that first needs them: a function found is the library's own, and a
// library or a function that is not there is reported, not crashed on.

#include "platform/system/Errors.h"
#include "platform/system/TLateLibrary.h"

#include <gtest/gtest.h>

namespace {

// The C library's maths, which every system has under this name.
constexpr const char* MathLibrary = "libm.so.6";

using TUnary = double (*)(double);

struct TMaths {
    TUnary Cos = nullptr;
    TUnary Sqrt = nullptr;
};

} // namespace

TEST(LateLibrary, AFunctionFoundIsTheLibrarysOwn)
{
    const TLateLibrary library(MathLibrary);
    ASSERT_TRUE(library.Loaded());
    TUnary square = nullptr;
    ASSERT_TRUE(library.Find("sqrt", square));
    EXPECT_EQ(square(2.25), 1.5);
    TUnary missing = square;
    EXPECT_FALSE(library.Find("no_such_function_here", missing));
    EXPECT_EQ(missing, nullptr);
}

TEST(LateLibrary, ALibraryThatIsNotThereFindsNothing)
{
    const TLateLibrary library("libno-such-library-here.so.0");
    EXPECT_FALSE(library.Loaded());
    EXPECT_STREQ(library.Name(), "libno-such-library-here.so.0");
    TUnary found = nullptr;
    EXPECT_FALSE(library.Find("cos", found));
}

TEST(LateLibrary, ATableIsWholeOrNotThere)
{
    const TMaths* maths = LateFunctions<TMaths>(MathLibrary, [](const TLateLibrary& library, TMaths& table) {
        return library.Find("cos", table.Cos) && library.Find("sqrt", table.Sqrt);
    });
    ASSERT_NE(maths, nullptr);
    EXPECT_EQ(maths->Cos(0.0), 1.0);
    EXPECT_EQ(maths->Sqrt(16.0), 4.0);

    struct TPartly {
        TUnary Cos = nullptr;
        TUnary Missing = nullptr;
    };
    const TPartly* partly = LateFunctions<TPartly>(MathLibrary, [](const TLateLibrary& library, TPartly& table) {
        return library.Find("cos", table.Cos) && library.Find("no_such_function_here", table.Missing);
    });
    EXPECT_EQ(partly, nullptr);
}

TEST(LateLibrary, WhatCannotBeMadeWithoutItIsNamedWithTheLibrary)
{
    try {
        RaiseLibraryNotLoaded("The animation", "libgif.so.7");
        FAIL() << "nothing raised";
    } catch (const EEncodeError& e) {
        EXPECT_STREQ(e.what(), "The animation could not be made: libgif.so.7 cannot be loaded");
    }
}
