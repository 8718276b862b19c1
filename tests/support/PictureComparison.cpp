/*
 * Compares two pictures by first putting their difference into words; an empty description means
 * they are equal, and nothing is written. Otherwise the output folder is made, a number is drawn
 * for this comparison, and up to three PNG files are written under it while the failure message is
 * put together. Trouble with the folder or a file ends up in that message instead of hiding the
 * difference that was found.
 */
#include "PictureComparison.h"

#include "output/raster/PngEncoder.h"
#include "platform/files/TMemorySink.h"
#include "platform/graphics/TBitmap.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

constexpr TColor DifferenceColor = 0xFF0000;

// Three quarters of the way from the colour to white, per channel, so that red stands out.
TColor Faded(TColor c)
{
    // Channel 0 becomes 191, 100 becomes 216 and 255 stays. No faded channel is below 191, so a
    // faded pixel is never mistaken for the pure red of a difference.
    const auto fade = [](std::uint8_t channel) { return static_cast<std::uint8_t>(channel + (255 - channel) * 3 / 4); };
    return RGBColor(fade(RedOf(c)), fade(GreenOf(c)), fade(BlueOf(c)));
}

// Checks the upper bounds only, as the loops that call it count up from 0.
bool Inside(const TBitmap& bitmap, int x, int y)
{
    return x < bitmap.Width() && y < bitmap.Height();
}

TBitmap DifferencePicture(const TBitmap& expected, const TBitmap& actual)
{
    TBitmap difference;
    // The larger of each side: 4x2 against 3x5 gives 4x5, so that no pixel of either picture is
    // left out.
    difference.SetWidth(std::max(expected.Width(), actual.Width()));
    difference.SetHeight(std::max(expected.Height(), actual.Height()));
    for (int y = 0; y < difference.Height(); ++y)
        for (int x = 0; x < difference.Width(); ++x) {
            // The bounds are tested before the pixels are read, since with unequal sizes a
            // position may lie outside one of the pictures.
            const bool same = Inside(expected, x, y) && Inside(actual, x, y) && expected.Pixel(x, y) == actual.Pixel(x, y);
            difference.ScanLine(y)[x] = same ? Faded(expected.Pixel(x, y)) : DifferenceColor;
        }
    return difference;
}

std::string Hex(TColor c)
{
    std::ostringstream text;
    text << "#" << std::hex;
    // The width holds for the next output only, so it is set after the "#"; with the fill,
    // 0x00FF00 prints as #00ff00 and keeps its leading zeros.
    text.width(6);
    text.fill('0');
    text << c;
    return text.str();
}

// What differs, in words: the sizes, or how many pixels and the first of them.
std::string DescribeDifference(const TBitmap& expected, const TBitmap& actual)
{
    std::ostringstream text;
    if (expected.Width() != actual.Width() || expected.Height() != actual.Height()) {
        text << "the picture is " << actual.Width() << "x" << actual.Height() << ", expected " << expected.Width()
             << "x" << expected.Height();
        // Returning here lets the loops below use one pair of coordinates for both pictures.
        return text.str();
    }
    std::size_t count = 0;
    for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x) {
            if (actual.Pixel(x, y) == expected.Pixel(x, y))
                continue;
            // Only the first difference is spelled out, in row order; the later ones just raise
            // the count.
            if (count++ == 0)
                text << "pixel (" << x << ", " << y << ") is " << Hex(actual.Pixel(x, y)) << ", expected "
                     << Hex(expected.Pixel(x, y));
        }
    // The empty text is what SamePicture takes as equality.
    if (count == 0)
        return {};
    text << "; " << count << " pixel" << (count == 1 ? "" : "s") << " differ";
    return text.str();
}

// Writes the picture as a PNG file; the file's path, or why there is none.
std::string WritePicture(const TBitmap& bitmap, const std::filesystem::path& path)
{
    // Reached when an empty picture is compared with one of another size; the message then says
    // why there is no file.
    if (bitmap.Width() == 0 || bitmap.Height() == 0)
        return path.filename().string() + " (not written: the picture is empty)";
    TMemorySink png;
    EncodePng(bitmap, png);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.Bytes().data()), static_cast<std::streamsize>(png.Bytes().size()));
    return file ? path.string() : path.string() + " (could not be written)";
}

// A new name for each failing comparison of one test: 1, 2, ...
std::string NextComparisonName(const std::filesystem::path& folder)
{
    // Kept for the whole run of the program and counted per folder, so a test's second failing
    // comparison writes 2-expected.png and leaves the files of the first alone.
    static std::map<std::filesystem::path, int> counts;
    return std::to_string(++counts[folder]);
}

} // namespace

std::filesystem::path TestOutputFolder()
{
    // Null when no test is running, for example in code that runs before the first one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside-tests";
    // Parameterised tests have slashes in their names, which would nest folders: Sizes/Draw.Same/0
    // becomes Sizes_Draw.Same_0.
    std::replace(name.begin(), name.end(), '/', '_');
    return std::filesystem::path(ZAREL_TEST_OUTPUT_DIR) / name;
}

::testing::AssertionResult SamePicture(const TBitmap& expected, const TBitmap& actual)
{
    return SamePicture(expected, actual, TestOutputFolder());
}

::testing::AssertionResult SamePicture(const TBitmap& expected, const TBitmap& actual,
                                       const std::filesystem::path& outputFolder)
{
    const std::string difference = DescribeDifference(expected, actual);
    if (difference.empty())
        return ::testing::AssertionSuccess();
    std::error_code error;
    // The overload with an error code does not throw; if the folder is missing, the writes below
    // fail and say so.
    std::filesystem::create_directories(outputFolder, error);
    // Drawn once, so that the three files of one comparison share their number.
    const std::string stem = NextComparisonName(outputFolder);
    return ::testing::AssertionFailure()
           << difference << "\n  expected:   " << WritePicture(expected, outputFolder / (stem + "-expected.png"))
           << "\n  actual:     " << WritePicture(actual, outputFolder / (stem + "-actual.png"))
           << "\n  difference: " << WritePicture(DifferencePicture(expected, actual), outputFolder / (stem + "-difference.png"));
}
