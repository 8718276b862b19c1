// zarel-render --animate and --graph as a user runs them: the animation against the pictures
// --every saves, the bad arguments, and failed writes that leave an old file as it was.

#include "model/ConstructionCycle.h"
#include "support/BmpDecoder.h"
#include "support/FileReader.h"
#include "support/GifDecoder.h"
#include "support/RenderTool.h"
#include "support/TTempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A newline at the end of the text adds no empty entry, so the size equals the number of file
// names printed.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Lists the pixels row by row from y 0, the order in which the test compares them with a GIF
// frame's Shown.
std::vector<TColor> BmpPixels(const std::filesystem::path& path)
{
    const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    const TBmpHeaders h = DecodeBmpHeaders(bytes);
    std::vector<TColor> pixels;
    for (int y = 0; y < h.Height; ++y)
        for (int x = 0; x < h.Width; ++x)
            pixels.push_back(DecodeBmpPixel(bytes, h, x, y));
    return pixels;
}

// Writes an old file that its owner may not write: it must not be replaced.
void WriteReadOnly(const std::filesystem::path& path, const std::string& content)
{
    { std::ofstream(path) << content; }
    // The stream is closed by now, so the text is written in full before the mode changes. By
    // default permissions replaces the whole mode, which leaves 0400.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
}

} // namespace

// One run makes both the animation and the pictures, so each key frame can be compared with the
// BMP saved for the same step. The index frame moves through the GIF alongside the steps: 8 steps
// with 3 in-between frames give 9 pictures plus 3 frames for each of the 6 steps that are not
// Complete, 27 frames in all.
TEST(RenderAnimation, KeyFramesAreThePicturesEveryStepSaves)
{
    struct TCase {
        const char* Args;
        std::uint64_t Steps;
        int Tweens;
        std::size_t Colours = 2; // white ground, black drawing
    };
    const TCase cases[] = {
        {"--dimension 2 --tween 3", 8, 3},
        {"--steps 7 --tween 2 --no-labels --no-construction --size 120x90", 7, 2},
        {"--steps 6", 6, 0},
        {"--dimension 2 --tween 3 --edge-colours", 8, 3, 4}, // and the colours of two directions
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args);
        TTempDir dir;
        const TRunResult run = RunRender(dir.Path(), std::string("--every --animate a.gif ") + c.Args);
        ASSERT_EQ(run.Status, 0) << run.Err;
        const std::vector<std::string> written = Lines(run.Out);
        // The GIF's name, the first picture and one picture per step: 8 steps give 10 lines. The
        // loop below indexes into written, so a wrong count must stop the test here.
        ASSERT_EQ(written.size(), c.Steps + 2);
        EXPECT_EQ(written[0], "a.gif");
        const auto gif = DecodeGif(ReadWholeFile(dir.Path() / "a.gif"));
        ASSERT_TRUE(gif);
        EXPECT_EQ(gif->LoopCount, 0);
        ASSERT_EQ(gif->Table.size(), c.Colours);
        EXPECT_NE(std::find(gif->Table.begin(), gif->Table.end(), clWhite), gif->Table.end());
        EXPECT_NE(std::find(gif->Table.begin(), gif->Table.end(), clBlack), gif->Table.end());

        // The first picture, then per step its in-between frames (none for Complete) and its picture.
        std::size_t frame = 0;
        for (std::uint64_t step = 0; step <= c.Steps; ++step) {
            SCOPED_TRACE(written[step + 1]);
            int tweenTime = 0;
            // StepAt counts from 0, so the step that leads to picture number step is StepAt(step -
            // 1). Picture 0 has no step before it.
            if (step > 0 && StepAt(step - 1) != TStep::Complete) {
                for (int j = 0; j < c.Tweens; ++j, ++frame) {
                    ASSERT_LT(frame, gif->Frames.size());
                    // The delays are summed because 80 hundredths of a second do not divide evenly
                    // by 3: the check is on the total for the whole move.
                    tweenTime += gif->Frames[frame].DelayCs;
                    EXPECT_GE(gif->Frames[frame].DelayCs, 2);
                    // Picture 0 has already moved frame past 0, so frame - 1 is in range.
                    EXPECT_NE(gif->Frames[frame].Shown, gif->Frames[frame - 1].Shown) << "frame " << frame << " moves";
                }
                // The move from one picture to the next takes a frame's time.
                EXPECT_EQ(tweenTime, c.Tweens > 0 ? 80 : 0);
            }
            ASSERT_LT(frame, gif->Frames.size());
            // written[0] is the GIF, so the picture for this step lies one further on.
            EXPECT_EQ(gif->Frames[frame].Shown, BmpPixels(dir.Path() / written[step + 1])) << "frame " << frame;
            EXPECT_EQ(gif->Frames[frame].DelayCs, step == c.Steps ? 300 : 80) << "frame " << frame;
            // The frame stays on screen, so the one after it can be drawn over it and needs to
            // hold only what changes.
            EXPECT_EQ(gif->Frames[frame].Disposal, DISPOSE_DO_NOT);
            ++frame;
        }
        EXPECT_EQ(frame, gif->Frames.size());
    }
}

TEST(RenderAnimation, FrameTimesFollowFrameMs)
{
    TTempDir dir;
    // 50 ms over 10 in-between frames would be 5 ms each: each takes the 20 ms viewers show.
    const TRunResult run = RunRender(dir.Path(), "--steps 2 --animate a.gif --frame-ms 50 --tween 10");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto gif = DecodeGif(ReadWholeFile(dir.Path() / "a.gif"));
    ASSERT_TRUE(gif);
    std::vector<int> delays;
    for (const TGifFrame& f : gif->Frames)
        delays.push_back(f.DelayCs);
    // Two steps, neither of them Complete, give 1 + 10 + 1 + 10 + 1 = 23 frames. At 2 hundredths
    // each, the in-between frames take 20 per move, more than the 5 asked for.
    std::vector<int> expected = {5};
    expected.insert(expected.end(), 10, 2);
    expected.push_back(5);
    expected.insert(expected.end(), 10, 2);
    expected.push_back(300);
    EXPECT_EQ(delays, expected);
    EXPECT_EQ(run.Out, "a.gif\n");
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"a.gif"}) << "no pictures without --every";
}

// The ends of each range are taken. One Scale from the first picture: its two key frames and the
// in-between frames, each of those shown at least the 20 ms viewers show.
TEST(RenderAnimation, TheEndsOfTweenAndFrameMsAreAccepted)
{
    struct TCase {
        const char* Args;
        std::size_t Frames;
        int TotalCs;
    };
    // Totals are in hundredths of a second. Sharing 80 among 60 frames would give less than 2
    // each, so they take 60 * 2. The value 655350 ms is 65535 hundredths, the most a GIF's 16-bit
    // delay holds, and there the last picture is held for 65535 as well instead of 300.
    const TCase cases[] = {
        {"--tween 0", 2, 80 + 300},
        {"--tween 60", 62, 80 + 60 * 2 + 300},
        {"--frame-ms 20", 2, 2 + 300},
        {"--frame-ms 655350", 2, 65535 + 65535},
    };
    for (const TCase& c : cases) {
        TTempDir dir;
        const TRunResult run = RunRender(dir.Path(), std::string("--steps 1 --animate a.gif ") + c.Args);
        EXPECT_EQ(run.Status, 0) << c.Args << ": " << run.Err;
        const auto gif = DecodeGif(ReadWholeFile(dir.Path() / "a.gif"));
        if (!gif) {
            ADD_FAILURE() << "no animation for " << c.Args;
            // A missing GIF ends only this case, where an ASSERT would end the whole test.
            continue;
        }
        int total = 0;
        for (const TGifFrame& f : gif->Frames)
            total += f.DelayCs;
        EXPECT_EQ(gif->Frames.size(), c.Frames) << c.Args;
        EXPECT_EQ(total, c.TotalCs) << c.Args;
    }
}

TEST(RenderAnimation, GraphFilesTakeThePicturesPlace)
{
    TTempDir dir;
    std::filesystem::create_directory(dir.Path() / "out");
    // --graph may be given more than once; the names are printed in the order given, and the case
    // of the extension does not matter.
    const TRunResult run = RunRender(dir.Path(), "--dimension 2 --graph out/q.graphml --graph q.DOT --graph out/q.json");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "out/q.graphml\nq.DOT\nout/q.json\n");
    EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{"out", "q.DOT"}));
    // rfind with position 0 looks at the start of the text only, so a result of 0 means that the
    // file begins with these words.
    EXPECT_EQ(ReadFileText(dir.Path() / "q.DOT").rfind("graph Zarel {", 0), 0u);
    EXPECT_EQ(ReadFileText(dir.Path() / "out" / "q.json").rfind("{\"directed\": false", 0), 0u);
    EXPECT_NE(ReadFileText(dir.Path() / "out" / "q.graphml").find("<graphml"), std::string::npos);
}

TEST(RenderAnimation, BadArgumentsWriteNothingAndExitTwo)
{
    // Each row pairs the arguments with part of the expected message. Several lie just outside a
    // limit: 61 for 60, 655360 for 655350, and 65536 for 65535 in height alone. That last row
    // gives --size before --animate, so the check cannot depend on their order.
    const std::pair<const char*, const char*> cases[] = {
        {"--animate", "needs a value"},
        {"--animate a.png", "--animate needs a file name ending in .gif, not \"a.png\""},
        {"--animate nowhere/a.gif", "no such folder: \"nowhere\""},
        {"--animate a.gif --animate b.gif", "give --animate once"},
        {"--animate a.gif --size 70000x10", "--animate needs a --size of at most 65535x65535, not \"70000x10\""},
        {"--size 65535x65536 --animate a.gif", "not \"65535x65536\""},
        {"--animate a.gif --tween 61", "--tween needs a whole number from 0 to 60, not \"61\""},
        {"--animate a.gif --tween -1", "--tween needs a whole number from 0 to 60"},
        {"--animate a.gif --tween two", "--tween needs a whole number from 0 to 60"},
        {"--animate a.gif --frame-ms 10", "--frame-ms needs a whole number of milliseconds from 20 to 655350 in steps of 10"},
        {"--animate a.gif --frame-ms 805", "in steps of 10, not \"805\""},
        {"--animate a.gif --frame-ms 655360", "from 20 to 655350"},
        {"--animate a.gif --frame-ms 1e3", "--frame-ms needs a whole number"},
        {"--tween 4", "--frame-ms and --tween need --animate"},
        {"--frame-ms 400 --graph q.dot", "--frame-ms and --tween need --animate"},
        {"--graph q.gml", "--graph needs a file name ending in .graphml, .dot or .json, not \"q.gml\""},
        {"--graph nowhere/q.json", "no such folder: \"nowhere\""},
        {"--graph", "needs a value"},
    };
    for (const auto& [args, problem] : cases) {
        TTempDir dir;
        const TRunResult run = RunRender(dir.Path(), args);
        EXPECT_EQ(run.Status, 2) << args;
        EXPECT_NE(run.Err.find(problem), std::string::npos) << args << ": " << run.Err;
        // The first newline must stand right before the usage text. If both are missing, npos and
        // npos - 1 still differ and the check fails.
        EXPECT_EQ(run.Err.find('\n'), run.Err.find("usage:") - 1) << "one line before the usage: " << args;
        EXPECT_TRUE(dir.FileNames().empty()) << args;
        EXPECT_TRUE(run.Out.empty()) << args;
    }
}

TEST(RenderAnimation, AFileThatMayNotBeReplacedStopsTheRunBeforeAnyWork)
{
    for (const char* name : {"a.gif", "q.graphml"}) {
        TTempDir dir;
        WriteReadOnly(dir.Path() / name, "old");
        const std::string option = std::string(name) == "a.gif" ? "--animate " : "--graph ";
        // With --every the run would save and list pictures as it goes, so empty output shows that
        // the target is checked before the first of them.
        const TRunResult run = RunRender(dir.Path(), "--every --dimension 2 " + option + name);
        EXPECT_EQ(run.Status, 1) << name;
        EXPECT_EQ(run.Err, "Cannot create file " + std::string(name) + ": Permission denied.\n");
        EXPECT_EQ(run.Out, "") << "no picture saved before the failure";
        EXPECT_EQ(dir.FileNames(), std::vector<std::string>{name});
        EXPECT_EQ(ReadFileText(dir.Path() / name), "old");
    }
}

TEST(RenderAnimation, AWriteThatFailsPartWayLeavesTheOldFileByteForByte)
{
    // A file size limit of 8 KiB stops the write of each file part-way, as a full disk would.
    const std::string old(5000, 'x');
    for (const char* args : {"--dimension 4 --tween 4 --animate a.gif", "--dimension 6 --graph a.json"}) {
        TTempDir dir;
        // The file name is whatever follows the last space, so each row must end with it.
        const std::string name = std::string(args).substr(std::string(args).rfind(' ') + 1);
        { std::ofstream(dir.Path() / name) << old; }
        // The old file's 5000 bytes are written beforehand by the test itself, outside the limit
        // that the shell command sets for the tool.
        const TRunResult run = RunRender(dir.Path(), args, "ulimit -f 8");
        EXPECT_EQ(run.Status, 1) << args;
        EXPECT_EQ(run.Err, "Stream write error: " + name + ": File too large.\n") << args;
        EXPECT_EQ(run.Out, "") << args;
        EXPECT_EQ(dir.FileNames(), std::vector<std::string>{name}) << "no temporary file left: " << args;
        EXPECT_EQ(ReadFileText(dir.Path() / name), old) << args;
    }
}
