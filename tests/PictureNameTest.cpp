#include "model/PictureName.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

struct TNameCase {
    std::int32_t N;
    std::string StepName;
    std::string Expected;
};

void PrintTo(const TNameCase& c, std::ostream* os)
{
    *os << c.N << " \"" << c.StepName << "\"";
}

class PictureNameTest : public testing::TestWithParam<TNameCase> {};

TEST_P(PictureNameTest, BuildsNameFromDimensionAndStep)
{
    const TNameCase& c = GetParam();
    EXPECT_EQ(PictureFileName(c.N, c.StepName), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Names, PictureNameTest, testing::Values(
    TNameCase{0, "Complete", "Zarel00.bmp"},
    TNameCase{0, "Scale", "Zarel00S.bmp"},
    TNameCase{3, "Reflect", "Zarel03R.bmp"},
    TNameCase{9, "Connect", "Zarel09C.bmp"},
    TNameCase{10, "Complete", "Zarel10.bmp"},
    TNameCase{12, "Scale", "Zarel12S.bmp"},
    TNameCase{100, "Complete", "Zarel100.bmp"},
    TNameCase{2147483647, "Connect", "Zarel2147483647C.bmp"},
    // The comparison with 10 is signed, so a negative dimension also gets the leading zero.
    TNameCase{-1, "Complete", "Zarel0-1.bmp"},
    // Only exact, case-sensitive names choose an ending.
    TNameCase{4, "complete", "Zarel04"},
    TNameCase{4, "SCALE", "Zarel04"},
    TNameCase{4, "Reflect ", "Zarel04"},
    TNameCase{4, "", "Zarel04"}));

} // namespace
