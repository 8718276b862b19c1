// zarel-render run as a user runs it: its files, its output and its exit status.

#include "model/drawing/EdgeColours.h"
#include "support/BmpDecoder.h"
#include "support/FileReader.h"
#include "support/PictureComparison.h"
#include "support/PngDecoder.h"
#include "support/RenderTool.h"
#include "support/Sanitizers.h"
#include "support/TestPictures.h"
#include "support/TTempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cctype>
#include <fstream>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

TEST(RenderTool, EveryStepOfThreeCyclesGivesThirteenPictures)
{
    TTempDir dir;
    const TRunResult run = RunRender(dir.Path(), "--every --dimension 3");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::vector<std::string> expected = {
        "Zarel00.bmp", "Zarel00C.bmp", "Zarel00R.bmp", "Zarel00S.bmp",
        "Zarel01.bmp", "Zarel01C.bmp", "Zarel01R.bmp", "Zarel01S.bmp",
        "Zarel02.bmp", "Zarel02C.bmp", "Zarel02R.bmp", "Zarel02S.bmp", "Zarel03.bmp"};
    EXPECT_EQ(dir.FileNames(), expected);
    EXPECT_EQ(run.Out,
        "Zarel00.bmp\nZarel00S.bmp\nZarel00R.bmp\nZarel00C.bmp\nZarel01.bmp\nZarel01S.bmp\nZarel01R.bmp\n"
        "Zarel01C.bmp\nZarel02.bmp\nZarel02S.bmp\nZarel02R.bmp\nZarel02C.bmp\nZarel03.bmp\n");
    ExpectBmpHeaders(ReadWholeFile(dir.Path() / "Zarel03.bmp"), 256, 257);
}

TEST(RenderTool, StepsSizeAndFolderOptions)
{
    TTempDir dir;
    std::filesystem::create_directory(dir.Path() / "pics");
    const TRunResult run = RunRender(dir.Path(), "--steps 6 --size 40x30 --no-labels --dir pics/");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out, "pics/Zarel01R.bmp\n");
    ExpectBmpHeaders(ReadWholeFile(dir.Path() / "pics" / "Zarel01R.bmp"), 40, 30);
}

TEST(RenderTool, NoStepsSavesTheFirstPicture)
{
    TTempDir dir;
    const TRunResult run = RunRender(dir.Path(), "--steps 0 --no-construction");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(dir.FileNames(), std::vector<std::string>{"Zarel00.bmp"});
}

TEST(RenderTool, BadArgumentsWriteNothingAndExitTwo)
{
    const std::string longPath(5000, 'a');
    const std::vector<std::pair<std::string, std::string>> cases = {{
        {"--frobnicate", "unknown option"},
        {"--dimension", "needs a value"},
        {"--dimension x", "whole number"},
        {"--dimension -1", "whole number"},
        {"--steps 3.5", "whole number"},
        {"--dimension 2 --steps 8", "--dimension or --steps"},
        {"--size 10", "WxH"},
        {"--size 10x", "WxH"},
        {"--size -3x4", "WxH"},
        {"--size 3x+4", "WxH"},
        {"--dir no-such-folder", "no such folder"},
        {"--size", "needs a value"},
        {"--dimension 1099511627777", "needs a whole number from 0 to 1099511627776, not \"1099511627777\""},
        {"--size 0x0", "whole numbers from 1 to 1048576, not \"0x0\""},
        {"--size 12x0", "from 1 to"},
        {"--size 1048577x1", "from 1 to"},
        {"''", "unknown option: \"\""},
        {"--dir ''", "no such folder: \"\""},
        {"--dir " + longPath, "cannot use folder \"" + longPath + "\": File name too long"},
        {"--format gif", "--format needs one of bmp, png"},
        {"--format PNG", "not \"PNG\""},
        {"--format", "needs a value"},
        {"--threads 0", "--threads needs a whole number from 1 to 1024, not \"0\""},
        {"--threads 1025", "from 1 to 1024"},
        {"--threads two", "not \"two\""},
        {"--threads", "needs a value"},
        {"ZAREL_THREADS= --dimension 1", "ZAREL_THREADS needs a whole number from 1 to 1024, not \"\""},
        {"ZAREL_THREADS=-3 --dimension 1", "not \"-3\""},
        // A name with a control character is quoted as a shell reads it back: one line stays one.
        {"--dir \"$(printf 'no\\nsuch')\"", "no such folder: $'no\\nsuch'"},
        {"--graph \"$(printf 'q\\033[2J.svg')\"", "ending in .graphml, .dot or .json, not $'q\\x1b[2J.svg'"},
    }};
    for (const auto& [args, problem] : cases) {
        TTempDir dir;
        // An argument of the form NAME=VALUE goes into the environment instead.
        const auto equals = args.find('=');
        const TRunResult run = equals != std::string::npos && equals < args.find(' ')
                                   ? RunRender(dir.Path(), args.substr(args.find(' ') + 1), "export " + args.substr(0, args.find(' ')))
                                   : RunRender(dir.Path(), args);
        EXPECT_EQ(run.Status, 2) << args;
        EXPECT_NE(run.Err.find(problem), std::string::npos) << args << ": " << run.Err;
        EXPECT_NE(run.Err.find("usage: zarel-render"), std::string::npos) << args;
        EXPECT_EQ(run.Err.find('\n'), run.Err.find("usage:") - 1) << "one line before the usage: " << args;
        EXPECT_TRUE(dir.FileNames().empty()) << args;
        EXPECT_TRUE(run.Out.empty()) << args;
    }
}

// A folder that exists but may not be entered, and one below it.
TEST(RenderTool, FolderThatCannotBeEnteredGivesTheSystemsReason)
{
    TTempDir dir;
    const auto locked = dir.Path() / "locked";
    std::filesystem::create_directory(locked);
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    // Root enters every folder: the run is then made as the user nobody.
    const std::string asUser = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    std::filesystem::permissions(locked, geteuid() == 0 ? std::filesystem::perms::owner_all : std::filesystem::perms::none);
    for (const std::string folder : {"locked", "locked/inner"}) {
        const std::string command = "cd '" + dir.Path().string() + "' && " + asUser + "'" ZAREL_RENDER_PATH "' --dir "
            + folder + " 2>&1";
        std::FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string err;
        for (int c; (c = std::fgetc(pipe)) != EOF;)
            err += static_cast<char>(c);
        const int raw = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 2) << folder << ": " << err;
        EXPECT_EQ(err.rfind("zarel-render: cannot use folder \"" + folder + "\": Permission denied\n", 0), 0u) << err;
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

// Standard output appended to a file already beyond the file size limit: the kernel's SIGXFSZ
// would end the program without a word; the lost list is reported instead.
TEST(RenderTool, ListPastTheFileSizeLimitIsReported)
{
    constexpr std::size_t ListFileSize = 300000;
    constexpr std::size_t FileSizeLimit = 200000;
    TTempDir dir;
    { std::ofstream(dir.Path() / "list") << std::string(ListFileSize, '.'); }
    const std::string command = "cd '" + dir.Path().string() + "' && prlimit --fsize=" + std::to_string(FileSizeLimit)
        + " '" ZAREL_RENDER_PATH "' --size 10x10 >>list 2>err";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_EQ(ReadFileText(dir.Path() / "err"), "zarel-render: cannot write the list of files.\n");
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Zarel03.bmp"));
}

TEST(RenderTool, HelpPrintsTheUsage)
{
    TTempDir dir;
    const TRunResult run = RunRender(dir.Path(), "--help");
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Out.rfind("usage: zarel-render", 0), 0u);
    EXPECT_TRUE(dir.FileNames().empty());
}

TEST(RenderTool, AFailedSaveEndsWithTheMessageAndKeepsEarlierPictures)
{
    TTempDir dir;
    // A picture of that name that its owner may not write stops the save of that step.
    { std::ofstream(dir.Path() / "Zarel00R.bmp") << "old"; }
    std::filesystem::permissions(dir.Path() / "Zarel00R.bmp", std::filesystem::perms::owner_read);
    const TRunResult run = RunRender(dir.Path(), "--every --steps 4");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "Cannot create file Zarel00R.bmp: Permission denied.\n");
    EXPECT_EQ(run.Out, "Zarel00.bmp\nZarel00S.bmp\n");
    EXPECT_EQ(ReadFileText(dir.Path() / "Zarel00R.bmp"), "old");
}

// Scripts read what zarel-render prints: losing the usage or the list of files is a failure too.
TEST(RenderTool, OutputThatCannotBeWrittenIsAFailure)
{
    // Its name makes the list of files longer than the system's buffer for standard output: the
    // list's first write then fails in the middle of the run, and nothing is left to write at its end.
    const std::string longFolder(250, 'd');
    const std::pair<std::string, const char*> cases[] = {
        {"--help", "zarel-render: cannot write the usage.\n"},
        {"--steps 1", "zarel-render: cannot write the list of files.\n"},
        {"--every --steps 20 --size 4x4 --dir " + longFolder, "zarel-render: cannot write the list of files.\n"},
    };
    for (const auto& [args, message] : cases) {
        TTempDir dir;
        std::filesystem::create_directory(dir.Path() / longFolder);
        const std::string command = "cd '" + dir.Path().string() + "' && '" ZAREL_RENDER_PATH "' " + args
            + " >/dev/full 2>err";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << args;
        EXPECT_EQ(WEXITSTATUS(raw), 1) << args;
        EXPECT_EQ(ReadFileText(dir.Path() / "err"), message);
    }
}

TEST(RenderTool, PngHoldsThePixelsOfTheBmp)
{
    TTempDir dir;
    const TRunResult bmp = RunRender(dir.Path(), "--steps 13 --size 301x155");
    const TRunResult png = RunRender(dir.Path(), "--steps 13 --size 301x155 --format png --every");
    ASSERT_EQ(bmp.Status, 0) << bmp.Err;
    ASSERT_EQ(png.Status, 0) << png.Err;
    EXPECT_EQ(png.Out.rfind("Zarel00.png\nZarel00S.png\nZarel00R.png\n", 0), 0u) << png.Out;
    EXPECT_TRUE(png.Out.ends_with("\nZarel03.png\nZarel03S.png\n")) << png.Out;

    const std::vector<std::uint8_t> bmpBytes = ReadWholeFile((dir.Path() / "Zarel03S.bmp").string());
    const std::optional<TPngPicture> picture = DecodePng(ReadWholeFile((dir.Path() / "Zarel03S.png").string()));
    ASSERT_TRUE(picture.has_value());
    const TBmpHeaders headers = DecodeBmpHeaders(bmpBytes);
    EXPECT_TRUE(SamePicture(BitmapOf(headers.Width, headers.Height, DecodeBmpPixels(bmpBytes, headers)),
                            BitmapOf(picture->Width, picture->Height, picture->Pixels)));
}

// --edge-colours colours the edges in every format: the BMP and the PNG hold the same pixels, in
// the colours of the 4-cube's four directions, the SVG names those colours, and without the
// option the pictures are black and white.
TEST(RenderTool, EdgeColoursColourTheEdgesOfEveryFormat)
{
    for (const bool colours : {false, true}) {
        SCOPED_TRACE(colours ? "--edge-colours" : "black edges");
        TTempDir dir;
        const std::string args = std::string("--dimension 4") + (colours ? " --edge-colours" : "");
        for (const char* format : {"bmp", "png", "svg"}) {
            const TRunResult run = RunRender(dir.Path(), args + " --format " + format);
            ASSERT_EQ(run.Status, 0) << format << ": " << run.Err;
        }
        const std::vector<std::uint8_t> bmpBytes = ReadWholeFile(dir.Path() / "Zarel04.bmp");
        const TBmpHeaders headers = DecodeBmpHeaders(bmpBytes);
        const std::vector<TColor> pixels = DecodeBmpPixels(bmpBytes, headers);
        const std::set<TColor> seen(pixels.begin(), pixels.end());
        std::set<TColor> expected = {clBlack, clWhite};
        if (colours)
            expected.insert(EdgeColours.begin(), EdgeColours.begin() + 4);
        EXPECT_EQ(seen, expected);
        const std::optional<TPngPicture> png = DecodePng(ReadWholeFile(dir.Path() / "Zarel04.png"));
        ASSERT_TRUE(png.has_value());
        EXPECT_TRUE(png->Pixels == pixels);
        std::string svg = ReadFileText(dir.Path() / "Zarel04.svg");
        std::transform(svg.begin(), svg.end(), svg.begin(), [](unsigned char c) { return std::tolower(c); });
        for (int direction = 1; direction <= 5; ++direction) {
            char name[8];
            std::snprintf(name, sizeof name, "#%06x", EdgeColour(direction));
            EXPECT_EQ(svg.find(name) != std::string::npos, colours && direction <= 4) << name;
        }
    }
}

// The pictures are the same at every thread count, whether it comes from --threads or from
// ZAREL_THREADS; the option wins over the environment. A count beyond the CPUs the process may
// run on (1024, or any above one CPU) is quietly held to them: nothing else on standard error.
TEST(RenderTool, PicturesAreTheSameAtEveryThreadCount)
{
    const std::string oneCpu = "taskset -cp 0 $$ >/dev/null";
    const std::vector<std::pair<std::string, std::string>> runs = {
        {"--threads 1", ""},
        {"--threads 3", ""},
        {"", "export ZAREL_THREADS=8"},
        {"--threads 2", "export ZAREL_THREADS=nonsense"},
        {"--threads 1024", ""},
        {"", "export ZAREL_THREADS=64"},
        {"--threads 16", oneCpu},
        {"", oneCpu + "; export ZAREL_THREADS=3"},
    };
    std::string first;
    for (const auto& [option, prelude] : runs) {
        TTempDir dir;
        const TRunResult run = RunRender(dir.Path(), "--dimension 15 --size 400x300 " + option, prelude);
        ASSERT_EQ(run.Status, 0) << option << " " << prelude << ": " << run.Err;
        EXPECT_EQ(run.Err, "") << option << " " << prelude;
        const std::string picture = ReadFileText(dir.Path() / "Zarel15.bmp");
        ASSERT_GT(picture.size(), 54u);
        if (first.empty())
            first = picture;
        EXPECT_TRUE(picture == first) << option << " " << prelude;
    }
}

TEST(RenderTool, AFailedSaveInAFolderNamesThePathAsWritten)
{
    TTempDir dir;
    std::filesystem::create_directory(dir.Path() / "pics");
    const auto old = dir.Path() / "pics" / "Zarel01.png";
    { std::ofstream(old) << "old"; }
    std::filesystem::permissions(old, std::filesystem::perms::owner_read);
    const TRunResult run = RunRender(dir.Path(), "--dimension 1 --format png --dir pics//");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Err, "Cannot create file pics/Zarel01.png: Permission denied.\n");
    EXPECT_EQ(ReadFileText(old), "old");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "pics"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Zarel01.png"});
}

TEST(RenderTool, EachFormatWritesItsOwnKindOfFile)
{
    const std::vector<std::pair<std::string, std::string>> formatAndStart = {
        {"bmp", "BM"}, {"png", "\x89PNG"}, {"svg", "<?xml"}, {"pdf", "%PDF-"}};
    for (const auto& [format, start] : formatAndStart) {
        TTempDir dir;
        const TRunResult run = RunRender(dir.Path(), "--steps 6 --format " + format);
        ASSERT_EQ(run.Status, 0) << format << ": " << run.Err;
        const std::string name = "Zarel01R." + format;
        EXPECT_EQ(run.Out, name + "\n");
        EXPECT_EQ(dir.FileNames(), std::vector<std::string>{name});
        EXPECT_EQ(ReadFileText(dir.Path() / name).rfind(start, 0), 0u) << format;
    }
}

// Past a file size limit every format fails like a full disk: the message, status 1, the old
// file as it was and nothing else in the folder.
TEST(RenderTool, AWriteThatFailsKeepsTheOldFileInEveryFormat)
{
    for (const char* format : {"bmp", "png", "svg", "pdf"}) {
        TTempDir dir;
        const std::string name = std::string("Zarel03.") + format;
        { std::ofstream(dir.Path() / name) << "old"; }
        const std::string command = "cd '" + dir.Path().string() + "' && ulimit -f 1 && '" ZAREL_RENDER_PATH
            "' --size 400x400 --format " + format + " >/dev/null 2>err";
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << format;
        EXPECT_EQ(WEXITSTATUS(raw), 1) << format;
        EXPECT_EQ(ReadFileText(dir.Path() / "err"), "Stream write error: " + name + ": File too large.\n") << format;
        EXPECT_EQ(ReadFileText(dir.Path() / name), "old") << format;
        EXPECT_EQ(dir.FileNames(), (std::vector<std::string>{name, "err"})) << format;
    }
}

// A failure names the file as its path was written and gives the system's reason after it.
TEST(RenderTool, AFailureNamesTheFileAndTheReason)
{
    // Root writes into every folder: a run that needs the refusal is then made as the user nobody.
    const std::string asUser = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
    struct TCase {
        std::string Setup;
        std::string Runner;
        std::string Args;
        std::string Err;
    };
    const TCase cases[] = {
        {"mkdir pics && chmod 555 pics", asUser, "--format png --dir pics", "Cannot create file pics/Zarel03.png: Permission denied.\n"},
        {"mkdir pics && chmod 555 pics", asUser, "--graph pics/q.json", "Cannot create file pics/q.json: Permission denied.\n"},
        {"mkdir Zarel03.bmp", "", "", "Cannot create file Zarel03.bmp: Is a directory.\n"},
        {"ln -s /dev/full q.json", "", "--graph q.json", "Cannot create file q.json: Not a regular file.\n"},
        {"ln -s nowhere/q.dot q.dot", "", "--graph q.dot", "Cannot create file q.dot: No such file or directory.\n"},
    };
    for (const TCase& c : cases) {
        TTempDir dir;
        std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
        ASSERT_EQ(std::system(("cd '" + dir.Path().string() + "' && " + c.Setup).c_str()), 0) << c.Setup;
        const TRunResult run = RunRender(dir.Path(), c.Args, "", c.Runner);
        EXPECT_EQ(run.Status, 1) << c.Args;
        EXPECT_EQ(run.Err, c.Err) << c.Args;
        EXPECT_EQ(run.Out, "") << c.Args;
    }
}

// A disk that fills up part-way: the message names the file and the reason, the old file stays.
TEST(RenderTool, AFullDiskNamesTheFileAndTheReason)
{
    TTempDir dir;
    std::filesystem::create_directory(dir.Path() / "small");
    // A file system of 64 KiB, mounted in a mount namespace of the run's own.
    const std::string smallDisk = "unshare -m sh -c 'mount -t tmpfs -o size=64k zarel small && exec \"$0\" \"$@\"'";
    if (std::system(("cd '" + dir.Path().string() + "' && " + smallDisk + " true 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "no small file system can be mounted here (needs root)";
    for (const std::string args : {"--size 400x400 --dir small", "--dimension 10 --graph small/q.graphml"}) {
        const TRunResult run = RunRender(dir.Path(), args, "", smallDisk);
        EXPECT_EQ(run.Status, 1) << args;
        const std::string name = args.starts_with("--size") ? "small/Zarel03.bmp" : "small/q.graphml";
        EXPECT_EQ(run.Err, "Stream write error: " + name + ": No space left on device.\n") << args;
    }
}

// A name with a newline or another control character is printed the way a shell reads it back,
// so that one line stays one line and no terminal escape gets through; other names as they are.
TEST(RenderTool, NamesWithControlCharactersArePrintedQuoted)
{
    struct TCase {
        std::string Setup;
        std::string Args;
        int Status;
        std::string Out;
        std::string Err;
    };
    const std::string newline = "\"$(printf 'a\\nb')\"";
    const TCase cases[] = {
        {"mkdir " + newline, "--dir " + newline, 0, "$'a\\nb/Zarel03.bmp'\n", ""},
        {"", "--graph \"$(printf 'q\\033[2J\\t.json')\"", 0, "$'q\\x1b[2J\\t.json'\n", ""},
        {"mkdir 'my pics'", "--dir 'my pics' --steps 2", 0, "my pics/Zarel00R.bmp\n", ""},
        {"", "--graph \"it's \\\\.json\"", 0, "it's \\.json\n", ""},
        {"mkdir " + newline + " && touch " + newline + "/Zarel03.bmp && chmod 444 " + newline + "/Zarel03.bmp",
         "--dir " + newline, 1, "", "Cannot create file $'a\\nb/Zarel03.bmp': Permission denied.\n"},
    };
    for (const TCase& c : cases) {
        TTempDir dir;
        if (!c.Setup.empty()) {
            ASSERT_EQ(std::system(("cd '" + dir.Path().string() + "' && " + c.Setup).c_str()), 0) << c.Setup;
        }
        const TRunResult run = RunRender(dir.Path(), c.Args);
        EXPECT_EQ(run.Status, c.Status) << c.Args << ": " << run.Err;
        EXPECT_EQ(run.Out, c.Out) << c.Args;
        EXPECT_EQ(run.Err, c.Err) << c.Args;
    }
}

// Out of file descriptors the fonts cannot be read: the run says so with the system's reason,
// where the font libraries would speak of a missing font or of memory. A limit that leaves room
// for what the run needs stops nothing.
TEST(RenderTool, TooFewFileDescriptorsAreReportedAsSuch)
{
    if (BuiltWithAddressSanitizer)
        GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own, and reports its own trouble without them";
    // Standard input, output and error take three; each file written holds one while it is made.
    // Nothing else may be passed on: descriptors this test was started with stay here.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        if (const int fd = std::stoi(entry.path().filename().string()); fd > STDERR_FILENO)
            fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    const struct {
        int Limit;
        std::string Args;
        int Status;
        std::string Err;
    } cases[] = {
        {5, "--graph a.json --graph b.json", 1, "Cannot open the font files: Too many open files.\n"},
        {4, "--graph a.json --graph b.json", 1, "Cannot create file b.json: Too many open files.\n"},
        {4, "--animate a.gif", 1, "Cannot open the font files: Too many open files.\n"},
        {4, "--format svg", 1, "Cannot open the font files: Too many open files.\n"},
        {4, "--format pdf", 1, "Cannot open the font files: Too many open files.\n"},
        {4, "--every --steps 2 --format png", 0, ""},
        {6, "--graph a.json --graph b.json", 0, ""},
        {5, "--format pdf --animate a.gif", 0, ""},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        const TRunResult run = RunRender(dir.Path(), c.Args, "", "prlimit --nofile=" + std::to_string(c.Limit));
        EXPECT_EQ(run.Status, c.Status) << c.Limit << " " << c.Args << ": " << run.Err;
        EXPECT_EQ(run.Err, c.Err) << c.Limit << " " << c.Args;
    }
}

// A writable file in a folder the user may not write is overwritten in place. Runs that save
// pictures of different sizes into it at once take turns: the file ends as one of the pictures,
// whole, round after round.
TEST(RenderTool, ParallelRunsOverwritingOneFileInPlaceLeaveOneWholePicture)
{
    constexpr int Runs = 30;
    constexpr int Rounds = 8;
    constexpr int FirstWidth = 300;
    TTempDir dir;
    std::vector<std::string> pictures;
    for (int i = 0; i < Runs; ++i) {
        const TRunResult run = RunRender(dir.Path(), "--size " + std::to_string(FirstWidth + i) + "x200");
        ASSERT_EQ(run.Status, 0) << run.Err;
        pictures.push_back(ReadFileText(dir.Path() / "Zarel03.bmp"));
    }
    const auto shared = dir.Path() / "shared";
    std::filesystem::create_directory(shared);
    { std::ofstream(shared / "Zarel03.bmp") << "old"; }
    ASSERT_EQ(chmod((shared / "Zarel03.bmp").c_str(), 0666), 0);
    ASSERT_EQ(chmod(shared.c_str(), 0555), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    // Root writes into any folder: the runs are then made as the user nobody.
    const std::string asUser = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // strace holds each run for a time of its own before it cuts the file to its length, so that
    // saves that did not take turns would cut each other's pictures. Where nothing can be traced
    // the runs go as they are, and meet less often.
    const bool traced = std::system("strace -f -qq -o /dev/null true >/dev/null 2>&1") == 0;
    if (!traced)
        std::printf("strace cannot trace here: the runs are not held before they cut the file\n");
    // The leak checker cannot run under a tracer, so traced runs go without it.
    const std::string withoutLeakCheck = BuiltWithAddressSanitizer ? "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " : "";
    const std::string held = traced
        ? withoutLeakCheck + "strace -f -qq -o /dev/null -e trace=ftruncate -e inject=ftruncate:delay_enter=$((w % 5 * 2000)) " : "";
    const std::string render = held + asUser + "'" ZAREL_RENDER_PATH "' --size ${w}x200 --dir shared";
    // The runs wait for a shared lock on "start" while the shell holds it exclusively, so that
    // they set off together.
    const std::string command = "cd '" + dir.Path().string() + "' && exec 9>start && flock -x 9 && for w in $(seq "
        + std::to_string(FirstWidth) + " " + std::to_string(FirstWidth + Runs - 1) + "); do (flock -s start true && "
        + render + " >/dev/null 2>>errors || echo $w >>failed) 9>&- & done; sleep 0.1; flock -u 9; wait";
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_EQ(std::system(command.c_str()), 0);
        EXPECT_EQ(ReadFileText(dir.Path() / "failed"), "") << ReadFileText(dir.Path() / "errors");
        const std::string result = ReadFileText(shared / "Zarel03.bmp");
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), result), pictures.end())
            << "a file of " << result.size() << " bytes that is none of the pictures";
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared), std::filesystem::directory_iterator()), 1);
    chmod(shared.c_str(), 0700);
}
