#pragma once
// Pixel-for-pixel comparison of two pictures for the tests. When they differ, the expected and
// actual pictures and a difference picture are written as PNG files to the test's own output
// folder, and the failure message names them, so a failure can be looked at, not only read.
//
// The difference picture covers both sizes: differing pixels (and pixels only one picture has)
// are red, the others a faded copy of the expected picture.

#include <gtest/gtest.h>

#include <filesystem>

class TBitmap;

// Success when both have the same size and the same pixels.
::testing::AssertionResult SamePicture(const TBitmap& expected, const TBitmap& actual);

// The same, writing any pictures into the given folder.
::testing::AssertionResult SamePicture(const TBitmap& expected, const TBitmap& actual,
                                       const std::filesystem::path& outputFolder);

// Where the running test writes its pictures: a folder named after the test, under the build's
// test output folder.
std::filesystem::path TestOutputFolder();
