// zarel-render's parts: the program answers the command line alone and loads the drawing module
// for a picture; the compressor and the font subsetter come only with a PDF, giflib only with an
// animation, the thread library (and the shared C++ runtime it needs) only with a job worth a
// worker.

#include "support/CpuMask.h"
#include "support/FileReader.h"
#include "support/RenderTool.h"
#include "support/Sanitizers.h"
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

// The build under the sanitizers links oneTBB into the drawing module and has no threads module;
// its program and drawing module use the shared C++ runtime, where the others carry their own.
constexpr bool ThreadsModuleBuilt = !BuiltWithAddressSanitizer;
constexpr bool OwnCxxRuntime = !BuiltWithAddressSanitizer;

// The shared C++ runtime's libraries: only oneTBB, which comes with the threads module, needs them.
const std::vector<std::string> SharedCxxRuntime = {"libstdc++", "libgcc_s"};

bool IsThreadLibrary(const std::string& part)
{
    return part == "tbb" || part == "zarel-render-threads";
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
        {"--version", {"libc.so"}, {"zarel-render-", "fontconfig", "freetype", "png", "gif", "tbb", "cairo", "X11", "xcb"}},
        {"--help", {}, {"zarel-render-", "fontconfig", "freetype", "png", "gif", "tbb", "cairo", "X11", "xcb"}},
        {"--no-such-option", {}, {"zarel-render-", "fontconfig", "freetype", "tbb"}},
        {"--dimension 1", {"zarel-render-drawing.so", "fontconfig", "freetype"},
         {"harfbuzz", "deflate", "gif", "cairo", "X11", "xcb", "tbb", "zarel-render-threads"}},
        {"--dimension 1 --format svg", {"zarel-render-drawing.so"}, {"harfbuzz", "deflate", "gif", "cairo", "tbb"}},
        {"--dimension 1 --format pdf", {"zarel-render-drawing.so", "harfbuzz", "deflate"}, {"gif", "cairo", "tbb"}},
        {"--dimension 1 --animate a.gif", {"zarel-render-drawing.so", "gif"}, {"harfbuzz", "deflate", "cairo"}},
        {"--dimension 18", {"zarel-render-drawing.so"}, {"harfbuzz", "deflate", "gif", "cairo"}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> objects = InitialisedObjects(c.Args);
        for (const std::string& part : c.Loaded)
            EXPECT_TRUE(HasObject(objects, part)) << c.Args << " loads no " << part;
        for (const std::string& part : c.NotLoaded) {
            if (ThreadsModuleBuilt || !IsThreadLibrary(part)) {
                EXPECT_FALSE(HasObject(objects, part)) << c.Args << " loads " << part;
            }
        }
        // Whether a job of the run was worth a worker depends on the machine; without one the
        // run has no shared C++ runtime.
        if (OwnCxxRuntime && !HasObject(objects, "zarel-render-threads")) {
            for (const std::string& part : SharedCxxRuntime)
                EXPECT_FALSE(HasObject(objects, part)) << c.Args << " loads " << part;
        }
    }
}

// Filling a large picture is worth a second thread: the threads module and oneTBB come with it.
// On a single CPU no job is worth a worker.
TEST(RenderParts, TheThreadLibraryComesWithTheFirstJobWorthAWorker)
{
    if (!ThreadsModuleBuilt)
        GTEST_SKIP() << "this build has no threads module";
    if (CpusInMask() < 2)
        GTEST_SKIP() << "a single CPU: no job takes a worker";
    const std::vector<std::string> objects = InitialisedObjects("--dimension 1 --size 4000x4000 --format svg --threads 2");
    EXPECT_TRUE(HasObject(objects, "zarel-render-threads.so"));
    EXPECT_TRUE(HasObject(objects, "tbb"));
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

// The program and its drawing module copied in the build folder's layout, the threads module
// left out: a job worth workers then runs on the calling thread, and the picture is the same.
TEST(RenderParts, WithoutTheThreadsModuleTheWorkRunsOnTheCallingThread)
{
    if (!ThreadsModuleBuilt)
        GTEST_SKIP() << "this build has no threads module";
    namespace fs = std::filesystem;
    const fs::path built = fs::path(ZAREL_RENDER_PATH).parent_path().parent_path();
    TTempDir dir;
    const fs::path program = dir.Path() / fs::path(ZAREL_RENDER_PATH).parent_path().filename() / "zarel-render";
    fs::create_directories(program.parent_path());
    fs::copy_file(ZAREL_RENDER_PATH, program);
    int modules = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(built / "lib"))
        if (entry.path().filename() == "zarel-render-drawing.so") {
            const fs::path copy = dir.Path() / fs::relative(entry.path(), built);
            fs::create_directories(copy.parent_path());
            fs::copy_file(entry.path(), copy);
            ++modules;
        }
    ASSERT_EQ(modules, 1);

    const std::string args = "--dimension 1 --size 4000x4000 --format svg --threads 2";
    TTempDir alone;
    TTempDir full;
    const TRunResult run = RunRenderAt(program, alone.Path(), args);
    ASSERT_EQ(run.Status, 0) << run.Err;
    ASSERT_EQ(RunRender(full.Path(), args).Status, 0);
    EXPECT_EQ(run.Out, "Zarel01.svg\n");
    const std::string picture = ReadFileText(full.Path() / "Zarel01.svg");
    EXPECT_NE(picture, "");
    EXPECT_EQ(ReadFileText(alone.Path() / "Zarel01.svg"), picture);
}
