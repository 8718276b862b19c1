// Running out of memory the Linux way: under an address-space limit a step that would not fit
// raises "Out of memory" before it touches anything, and zarel-render ends with the message and
// exit status 1 instead of being killed.

#include "model/ConstructionCycle.h"
#include "model/TZarel.h"
#include "output/PictureName.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "support/AddressSpaceLimit.h"
#include "support/FileReader.h"
#include "support/TTempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint64_t MiB = 1024 * 1024;
// Room under the limit beyond what the process holds when it starts: enough for the first
// cycles, far too little for dimension 22.
constexpr std::uint64_t HeadroomUnderLimit = 64 * MiB;
constexpr int UnreachableDimension = 22;

// What the child reports through its exit status.
enum TChildResult { ChildOk = 0, NoFailure = 2, FigureChanged = 3, OtherError = 4 };

// In a child under the limit: steps until one raises EOutOfMemory, then checks that the step left
// the figure, the dimension, the step name and the picture as they were, and that the next try
// of the same step fails the same way.
int StepUntilOutOfMemory()
{
    if (!LimitAddressSpace(HeadroomUnderLimit))
        return OtherError;
    try {
        TBitmap picture;
        picture.SetWidth(256);
        picture.SetHeight(257);
        TZarel model(picture);
        for (std::uint64_t step = 0; model.N() < UnreachableDimension; ++step) {
            const std::size_t count = model.Vertices().Count();
            const std::size_t entries = model.Vertices().EdgeEntryCount();
            const std::int32_t n = model.N();
            const std::string name = model.StepName();
            const TBitmap before(picture);
            try {
                PerformStep(model, step);
            } catch (const EOutOfMemory&) {
                const bool unchanged = model.Vertices().Count() == count && model.Vertices().EdgeEntryCount() == entries
                    && model.N() == n && model.StepName() == name;
                for (int y = 0; y < picture.Height(); ++y)
                    for (int x = 0; x < picture.Width(); ++x)
                        if (picture.Pixel(x, y) != before.Pixel(x, y))
                            return FigureChanged;
                if (!unchanged)
                    return FigureChanged;
                try {
                    PerformStep(model, step);
                } catch (const EOutOfMemory&) {
                    return model.Vertices().Count() == count ? ChildOk : FigureChanged;
                }
                return FigureChanged;
            }
        }
        return NoFailure;
    } catch (...) {
        return OtherError;
    }
}

TEST(OutOfMemory, AStepThatWouldNotFitRaisesBeforeItTouchesAnything)
{
    if (!AddressSpaceLimitsWork)
        GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0)
        _exit(StepUntilOutOfMemory());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child was killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), ChildOk);
}

// The file names of the pictures zarel-render --every writes, in order: the first picture, then
// one after each step, named after the dimension and the last step.
std::vector<std::string> PictureSequence(int count)
{
    std::vector<std::string> names = {PictureFileName(0, TStep::Complete)};
    for (std::uint64_t step = 1; static_cast<int>(names.size()) < count; ++step) {
        const auto n = static_cast<std::int32_t>(step / StepsPerCycle);
        names.push_back(PictureFileName(n, StepAt(step - 1)));
    }
    return names;
}

TEST(OutOfMemory, RendererEndsWithTheMessageUnderAnAddressSpaceLimit)
{
    if (!AddressSpaceLimitsWork)
        GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
    TTempDir dir;
    TTempDir logs;
    const std::string command = "cd '" + dir.Path().string() + "' && prlimit --as=" + std::to_string(80 * MiB)
        + " '" ZAREL_RENDER_PATH "' --every --dimension 26 >'" + (logs.Path() / "out").string() + "' 2>'"
        + (logs.Path() / "err").string() + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    // Which request meets the limit first, a step's or the next picture's file buffer, depends on
    // how close the figure's growth brings it: either ends the run with its own message.
    EXPECT_THAT(ReadFileText(logs.Path() / "err"),
        testing::AnyOf("Out of memory.\n", "Out of memory while expanding memory stream.\n"));
    // Every picture before the failing step is written and listed, in order.
    std::istringstream out(ReadFileText(logs.Path() / "out"));
    std::vector<std::string> listed;
    for (std::string line; std::getline(out, line);)
        listed.push_back(line);
    ASSERT_GT(listed.size(), 40u) << "the limit should allow the first ten cycles";
    ASSERT_LT(listed.size(), 26u * StepsPerCycle) << "the limit should stop the run well before dimension 26";
    const auto expected = PictureSequence(static_cast<int>(listed.size()));
    for (std::size_t i = 0; i < listed.size(); ++i) {
        EXPECT_EQ(listed[i], expected[i]);
        EXPECT_TRUE(std::filesystem::exists(dir.Path() / listed[i])) << listed[i];
    }
    EXPECT_EQ(dir.FileNames().size(), listed.size());
}

// A picture too large for the limit ends the run with the bitmap's message, and one whose pixels
// fit but whose encoded file does not with the encoder's; no file is written either way.
TEST(OutOfMemory, RendererRefusesAPictureThatDoesNotFit)
{
    if (!AddressSpaceLimitsWork)
        GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
    constexpr std::uint64_t Limit = 900 * MiB;
    const std::pair<const char*, const char*> cases[] = {
        {"20000x20000", "Out of system resources.\n"},             // 1.6 GB of pixels
        {"12000x12000", "Out of memory while expanding memory stream.\n"}, // 576 MB of pixels, 432 MB encoded
    };
    for (const auto& [size, message] : cases) {
        TTempDir dir;
        const std::string command = "cd '" + dir.Path().string() + "' && prlimit --as=" + std::to_string(Limit) + " '"
            ZAREL_RENDER_PATH "' --size " + size + " >out 2>err";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << size;
        EXPECT_EQ(WEXITSTATUS(raw), 1) << size;
        EXPECT_EQ(ReadFileText(dir.Path() / "err"), message);
        EXPECT_EQ(ReadFileText(dir.Path() / "out"), "");
        EXPECT_EQ(dir.FileNames(), (std::vector<std::string> {"err", "out"})) << size;
    }
}

} // namespace
