/*
 * Checks how pictures are named: PictureFileName builds a name from dimension, step and format,
 * and the lookup functions lead from a name or an extension back to a format. The name table runs
 * through a parameterised test, one case per row; the format lookups and SaveTarget are checked by
 * plain tests with loops of their own.
 */
#include "output/PictureName.h"

#include <gtest/gtest.h>

#include <optional>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

struct TNameCase {
    std::int32_t N;
    TStep Step;
    std::string Expected;
    TPictureFormat Format = TPictureFormat::Bmp;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// TNameCase; a failing row then prints its values instead of raw bytes.
void PrintTo(const TNameCase& c, std::ostream* os)
{
    *os << c.N << " " << StepName(c.Step) << " " << FormatInfo(c.Format).Name;
}

class PictureNameTest : public testing::TestWithParam<TNameCase> {};

TEST_P(PictureNameTest, BuildsNameFromDimensionAndStep)
{
    const TNameCase& c = GetParam();
    EXPECT_EQ(PictureFileName(c.N, c.Step, c.Format), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Names, PictureNameTest, testing::Values(
    TNameCase{0, TStep::Complete, "Zarel00.bmp"},
    TNameCase{0, TStep::Scale, "Zarel00S.bmp"},
    TNameCase{3, TStep::Reflect, "Zarel03R.bmp"},
    TNameCase{9, TStep::Connect, "Zarel09C.bmp"},
    TNameCase{10, TStep::Complete, "Zarel10.bmp"},
    TNameCase{12, TStep::Scale, "Zarel12S.bmp"},
    TNameCase{100, TStep::Complete, "Zarel100.bmp"},
    TNameCase{2147483647, TStep::Connect, "Zarel2147483647C.bmp"},
    // The comparison with 10 is signed, so a negative dimension also gets the leading zero.
    TNameCase{-1, TStep::Complete, "Zarel0-1.bmp"},
    // The extension comes from the format, after the step's letter.
    TNameCase{3, TStep::Complete, "Zarel03.png", TPictureFormat::Png},
    TNameCase{3, TStep::Reflect, "Zarel03R.png", TPictureFormat::Png},
    TNameCase{9, TStep::Connect, "Zarel09C.svg", TPictureFormat::Svg},
    TNameCase{10, TStep::Complete, "Zarel10.pdf", TPictureFormat::Pdf}));

TEST(PictureFormat, NamesAndExtensions)
{
    EXPECT_EQ(FormatByName("bmp"), TPictureFormat::Bmp);
    EXPECT_EQ(FormatByName("png"), TPictureFormat::Png);
    // Names must match exactly, case included, whereas FormatByExtension below also takes .PNG.
    for (const char* name : {"PNG", "", ".png", "png ", "gif"})
        EXPECT_EQ(FormatByName(name), std::nullopt) << name;
    EXPECT_EQ(FormatByExtension("slides/Zarel03.png"), TPictureFormat::Png);
    EXPECT_EQ(FormatByExtension("ZAREL03.PNG"), TPictureFormat::Png);
    EXPECT_EQ(FormatByExtension("a.bmp"), TPictureFormat::Bmp);
    // An extension needs its dot, only the last one counts, and part of one is not enough.
    for (const char* path : {"Zarel03", "png", "a.png.txt", "a.pn"})
        EXPECT_EQ(FormatByExtension(path), std::nullopt) << path;
    // Goes over the list itself, so a format added to PictureFormats is checked for both lookups
    // too.
    for (const TPictureFormatInfo& info : PictureFormats()) {
        EXPECT_EQ(FormatByName(info.Name), info.Format);
        EXPECT_EQ(FormatByExtension(std::string("x").append(info.Extension)), info.Format);
    }
}

} // namespace

TEST(PictureFormat, ASavedNameKeepsAKnownExtensionOrGetsTheOfferedOne)
{
    struct TCase {
        const char* Chosen;
        TPictureFormat Offered;
        const char* Path;
        TPictureFormat Format;
    };
    // A known extension wins over the offered format and keeps its spelling, as .PDF does. An
    // unknown one such as .v2 counts as part of the name, so .svg is appended, not put in its
    // place.
    const TCase cases[] = {
        {"/slides/Zarel03.png", TPictureFormat::Png, "/slides/Zarel03.png", TPictureFormat::Png},
        {"/slides/Zarel03.svg", TPictureFormat::Png, "/slides/Zarel03.svg", TPictureFormat::Svg},
        {"/slides/cube.PDF", TPictureFormat::Bmp, "/slides/cube.PDF", TPictureFormat::Pdf},
        {"/slides/cube", TPictureFormat::Pdf, "/slides/cube.pdf", TPictureFormat::Pdf},
        {"/slides/cube.v2", TPictureFormat::Svg, "/slides/cube.v2.svg", TPictureFormat::Svg},
    };
    for (const TCase& c : cases) {
        const TSaveTarget target = SaveTarget(c.Chosen, c.Offered);
        EXPECT_EQ(target.Path, c.Path) << c.Chosen;
        EXPECT_EQ(target.Format, c.Format) << c.Chosen;
    }
}
