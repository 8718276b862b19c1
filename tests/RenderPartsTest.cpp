// zarel-render's parts: the program answers the command line alone and loads the drawing module
// for a picture; the font subsetter comes only with a PDF.

#include "support/RenderTool.h"
#include "support/TTempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The shared objects the dynamic loader initialises in a run, as it reports them.
std::vector<std::string> InitialisedObjects(const std::string& args)
{
    TTempDir dir;
    const TRunResult run = RunRender(dir.Path(), args, "export LD_DEBUG=libs");
    std::vector<std::string> objects;
    std::istringstream lines(run.Err);
    const std::string mark = "calling init: ";
    for (std::string line; std::getline(lines, line);)
        if (const auto at = line.find(mark); at != std::string::npos)
            objects.push_back(std::filesystem::path(line.substr(at + mark.size())).filename().string());
    return objects;
}

bool HasObject(const std::vector<std::string>& objects, const std::string& part)
{
    for (const std::string& object : objects)
        if (object.find(part) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(RenderParts, EachRunLoadsWhatItNeedsOnly)
{
    const struct {
        std::string Args;
        std::vector<std::string> Loaded;
        std::vector<std::string> NotLoaded;
    } cases[] = {
        {"--version", {"libstdc++"}, {"zarel-render-", "fontconfig", "freetype", "png", "gif", "tbb", "cairo", "X11", "xcb"}},
        {"--help", {}, {"zarel-render-", "fontconfig", "freetype", "png", "gif", "tbb", "cairo", "X11", "xcb"}},
        {"--no-such-option", {}, {"zarel-render-", "fontconfig", "freetype", "tbb"}},
        {"--dimension 1", {"zarel-render-drawing.so", "fontconfig", "freetype"}, {"harfbuzz", "cairo", "X11", "xcb"}},
        {"--dimension 1 --format svg", {"zarel-render-drawing.so"}, {"harfbuzz", "cairo"}},
        {"--dimension 1 --format pdf", {"zarel-render-drawing.so", "harfbuzz"}, {"cairo"}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> objects = InitialisedObjects(c.Args);
        for (const std::string& part : c.Loaded)
            EXPECT_TRUE(HasObject(objects, part)) << c.Args << " loads no " << part;
        for (const std::string& part : c.NotLoaded)
            EXPECT_FALSE(HasObject(objects, part)) << c.Args << " loads " << part;
    }
}

// A copy of the program without the modules beside it answers its command line as always, and a
// run that draws says it cannot load its drawing module and writes nothing.
TEST(RenderParts, WithoutItsDrawingModuleTheProgramStillAnswersAndRefusesToDraw)
{
    TTempDir dir;
    const std::filesystem::path program = dir.Path() / "zarel-render";
    std::filesystem::copy_file(ZAREL_RENDER_PATH, program);
    const auto run = [&](const std::string& args) { return RunRenderAt(program, dir.Path(), args); };
    const TRunResult installed = RunRender(dir.Path(), "--version");
    const TRunResult alone = run("--version");
    EXPECT_EQ(alone.Status, 0);
    EXPECT_EQ(alone.Out, installed.Out);
    EXPECT_EQ(run("--help").Out, RunRender(dir.Path(), "--help").Out);
    EXPECT_EQ(run("--size 0x1").Status, 2);

    const TRunResult drawing = run("--dimension 1");
    EXPECT_EQ(drawing.Status, 1);
    EXPECT_EQ(drawing.Out, "");
    EXPECT_EQ(drawing.Err.rfind("zarel-render: cannot load its drawing module: ", 0), 0u) << drawing.Err;
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"zarel-render"});
}
