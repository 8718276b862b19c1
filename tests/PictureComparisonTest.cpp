// The tests' picture comparison: silent on equal pictures; on a difference, a message that says
// what differs and names the expected, actual and difference pictures it wrote.

#include "platform/graphics/TBitmap.h"
#include "support/FileReader.h"
#include "support/PictureComparison.h"
#include "support/PngDecoder.h"
#include "support/TestPictures.h"
#include "support/TTempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The colour that marks differing pixels in the difference picture. Values are 0xRRGGBB, so Blue
// appears as #0000ff in the messages.
constexpr TColor Red = 0xFF0000;
constexpr TColor Blue = 0x0000FF;

// White with a black top-left pixel, so that a faded pixel can be told from the ground.
TBitmap MakePicture(int width, int height)
{
    TBitmap bitmap = MakeBitmap(width, height);
    bitmap.ScanLine(0)[0] = clBlack;
    return bitmap;
}

// Gives nullopt when the bytes do not decode as a PNG, so that a test can tell a broken file from
// a wrong pixel.
std::optional<TPngPicture> ReadPng(const std::filesystem::path& path)
{
    return DecodePng(ReadWholeFile(path));
}

TEST(PictureComparison, EqualPicturesPassAndWriteNothing)
{
    const TTempDir dir;
    const TBitmap picture = MakePicture(3, 2);
    // The second argument is a separate bitmap, so the pictures match by content and not by being
    // one object. The folder "out" does not exist beforehand, which shows that a match does not
    // even create it.
    EXPECT_TRUE(SamePicture(picture, TBitmap(picture), dir.Path() / "out"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "out"));
}

TEST(PictureComparison, ADifferentPixelIsNamedAndThePicturesAreWritten)
{
    const TTempDir dir;
    const TBitmap expected = MakePicture(3, 2);
    TBitmap actual(expected);
    actual.ScanLine(1)[2] = Blue;

    const ::testing::AssertionResult result = SamePicture(expected, actual, dir.Path());
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("pixel (2, 1) is #0000ff, expected #ffffff; 1 pixel differ"), std::string::npos) << message;
    // The message must hold the full path of each file, so that a reader of the test log can open
    // the pictures directly.
    for (const char* name : {"1-expected.png", "1-actual.png", "1-difference.png"})
        EXPECT_NE(message.find((dir.Path() / name).string()), std::string::npos) << name << " in " << message;

    const auto written = ReadPng(dir.Path() / "1-actual.png");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(written->Pixel(2, 1), Blue);
    EXPECT_EQ(written->Pixel(0, 0), clBlack);
    ASSERT_TRUE(ReadPng(dir.Path() / "1-expected.png").has_value());
    EXPECT_EQ(ReadPng(dir.Path() / "1-expected.png")->Pixel(2, 1), clWhite);

    const auto difference = ReadPng(dir.Path() / "1-difference.png");
    ASSERT_TRUE(difference.has_value());
    EXPECT_EQ(difference->Pixel(2, 1), Red);
    EXPECT_NE(difference->Pixel(0, 0), Red);
    // Black and white must stay distinct after fading, or the difference picture would no longer
    // show where in the drawing the red pixel lies.
    EXPECT_NE(difference->Pixel(0, 0), difference->Pixel(1, 0)) << "the same pixels show the expected picture, faded";
}

TEST(PictureComparison, SizesThatDifferAreReportedAndTheExtraPartIsRed)
{
    const TTempDir dir;
    // The expected picture is 2 wide and the actual one 3, so column 2 exists only in the actual
    // picture. The difference picture takes the larger width and shows that column in red, while
    // column 1, equal in both, stays unmarked.
    const ::testing::AssertionResult result = SamePicture(MakePicture(2, 2), MakePicture(3, 2), dir.Path());
    ASSERT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("the picture is 3x2, expected 2x2"), std::string::npos)
        << result.message();
    const auto difference = ReadPng(dir.Path() / "1-difference.png");
    ASSERT_TRUE(difference.has_value());
    EXPECT_EQ(difference->Width, 3);
    EXPECT_EQ(difference->Pixel(2, 0), Red);
    EXPECT_NE(difference->Pixel(1, 0), Red);
}

TEST(PictureComparison, EachFailureOfOneTestGetsFilesOfItsOwn)
{
    const TTempDir dir;
    // The two actual pictures differ in height, 1 and then 2, so the height read from the second
    // file proves that it belongs to the second comparison.
    EXPECT_FALSE(SamePicture(MakePicture(1, 1), MakePicture(2, 1), dir.Path()));
    EXPECT_FALSE(SamePicture(MakePicture(1, 1), MakePicture(1, 2), dir.Path()));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "1-actual.png"));
    EXPECT_EQ(ReadPng(dir.Path() / "2-actual.png")->Height, 2);
}

TEST(PictureComparison, TheOutputFolderIsNamedAfterTheRunningTest)
{
    // The folder name is the suite and test name joined by a dot, so renaming this test means
    // changing the string too.
    EXPECT_EQ(TestOutputFolder().filename(), "PictureComparison.TheOutputFolderIsNamedAfterTheRunningTest");
}

} // namespace
