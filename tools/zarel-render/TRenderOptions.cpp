/*
 * Turns the command line into a TRenderOptions, or throws EUsageError with a one-line message at
 * the first problem met. ParseRenderOptions walks the arguments once and hands each value to a
 * small parser that checks it on the spot, folders included. Rules that join several options, such
 * as timing without an animation or an animation's size, wait until the walk is over, so the order
 * of the options does not matter to them. The single-value parsers keep no state and can be called
 * on their own.
 */
#include "TRenderOptions.h"

#include "model/ConstructionCycle.h"
#include "output/raster/TGifEncoder.h"
#include "platform/files/FileExtension.h"
#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"
#include "platform/system/PrintableText.h"
#include "platform/system/TWorkers.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

const std::string RenderUsage =
    "usage: zarel-render [--dimension N | --steps K] [--size WxH] [--no-construction] [--no-labels]\n"
    "                    [--edge-colours] [--every] [--format " + FormatNames("|") + "] [--dir DIR]\n"
    "                    [--animate FILE.gif [--frame-ms MS] [--tween K]] [--graph FILE" + GraphExtensionList("|", "|") + " ...]\n"
    "                    [--threads N] [--help] [--version]\n";

namespace {

// The largest count accepted: far beyond any figure memory allows, small enough to turn
// dimensions into steps.
constexpr std::uint64_t MaxCount = std::uint64_t(1) << 40;

std::string Quoted(const std::string& text)
{
    return QuotedText(text);
}

// The whole text as a number of type T, in its range; nullopt for anything else.
template <typename T>
std::optional<T> WholeNumber(const std::string& text)
{
    // from_chars skips no spaces and takes no plus sign, and a minus only for signed types. It
    // stops at the first character that does not fit, so "12x" leaves ptr before the end and is
    // refused, while "007" gives 7.
    T value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// A side of 0 would give a file with no pixels that no image reader opens.
EUsageError BadSize(const std::string& text)
{
    return EUsageError("--size needs WxH with W and H whole numbers from 1 to " + std::to_string(TBitmap::MaxSide)
        + ", not " + Quoted(text));
}

std::int32_t ParseSide(const std::string& text, const std::string& whole)
{
    // The side is checked alone, but the error quotes the whole value: for "0x480" the message
    // shows "0x480", not "0".
    const std::optional<std::int32_t> value = WholeNumber<std::int32_t>(text);
    if (!value || *value < 1 || *value > TBitmap::MaxSide)
        throw BadSize(whole);
    return *value;
}

// A kind of file this build lacks is refused like a bad argument, the option as given first:
// "--format pdf: PDF is not in this build".
void RequireInBuild(const std::string& asked, const std::function<void()>& require)
{
    try {
        // Turned into EUsageError so that main handles it as a bad command line, with the usage
        // and exit code 2, and not as a failed run.
        require();
    } catch (const ENotInBuild& missing) {
        throw EUsageError(asked + ": " + missing.what());
    }
}

// A folder the pictures can go to: one that exists and may be entered. Otherwise the message
// gives the system's reason.
void CheckFolder(const std::string& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a folder passes. An empty path fails with ENOENT
    // and is reported as no such folder.
    if (stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            throw EUsageError("no such folder: " + Quoted(path));
        throw EUsageError("cannot use folder " + Quoted(path) + ": " + std::strerror(errno));
    }
    if (!S_ISDIR(info.st_mode))
        throw EUsageError("not a folder: " + Quoted(path));
    // Tests only that the folder can be entered; whether a file can be created there shows when
    // one is opened.
    if (access(path.c_str(), X_OK) != 0)
        throw EUsageError("cannot use folder " + Quoted(path) + ": " + std::strerror(errno));
}

// A whole number from least to most in steps of step, or EUsageError saying what is wanted.
int ParseBounded(const std::string& option, const std::string& text, int least, int most, int step,
                 const std::string& unit)
{
    const std::optional<int> value = WholeNumber<int>(text);
    // The value itself must be a multiple of step, not its distance from least: with a step of 10,
    // 25 is refused whatever least is. The step must not be 0.
    if (!value || *value < least || *value > most || *value % step != 0) {
        const std::string steps = step == 1 ? "" : " in steps of " + std::to_string(step);
        throw EUsageError(option + " needs a whole number" + unit + " from " + std::to_string(least) + " to "
                          + std::to_string(most) + steps + ", not " + Quoted(text));
    }
    return *value;
}

// A file to be written: its folder must exist (the file itself need not).
void RequireFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // "a.gif" gives ".", "/a.gif" gives "/" and "out/a.gif" gives "out". The root needs its own
    // case, as the text before its slash is empty.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    CheckFolder(folder);
}

} // namespace

std::uint64_t ParseStepCount(const std::string& option, const std::string& text)
{
    const std::optional<std::uint64_t> value = WholeNumber<std::uint64_t>(text);
    if (!value || *value > MaxCount)
        throw EUsageError(option + " needs a whole number from 0 to " + std::to_string(MaxCount) + ", not " + Quoted(text));
    return *value;
}

TPictureSize ParsePictureSize(const std::string& text)
{
    // Splits at the first x: "640x480" gives "640" and "480". In "1x2x3" the second part is "2x3",
    // which is no whole number, so further crosses are refused there; a missing side is refused as
    // empty text.
    const auto cross = text.find('x');
    if (cross == std::string::npos)
        throw BadSize(text);
    return {ParseSide(text.substr(0, cross), text), ParseSide(text.substr(cross + 1), text)};
}

TPictureFormat ParsePictureFormat(const std::string& text)
{
    // A name that is known but not in this build gets its own message from RequireInBuild; the
    // list of names below is for unknown ones.
    if (const std::optional<TPictureFormat> format = FormatByName(text)) {
        RequireInBuild("--format " + text, [&] { RequireFormatInBuild(*format); });
        return *format;
    }
    throw EUsageError("--format needs one of " + FormatNames(", ") + ", not " + Quoted(text));
}

int ParseFrameMs(const std::string& text)
{
    return ParseBounded("--frame-ms", text, GifShortestDelayMs, GifLongestDelayMs, GifDelayUnitMs, " of milliseconds");
}

int ParseTween(const std::string& text)
{
    return ParseBounded("--tween", text, 0, TAnimationTiming::MaxTweens, 1, "");
}

int ParseThreadCount(const std::string& option, const std::string& text)
{
    // CountProblem must report each text that ParseCount cannot read, because the result below is
    // dereferenced without a test.
    if (const std::optional<std::string> problem = TWorkers::CountProblem(option, text))
        throw EUsageError(*problem);
    return *TWorkers::ParseCount(text);
}

void RequireAnimationFile(const std::string& path)
{
    // The build is checked before the name, so without GIF support the user is not first asked to
    // correct the extension.
    RequireInBuild("--animate", RequireGifInBuild);
    if (!HasExtension(path, ".gif"))
        throw EUsageError("--animate needs a file name ending in .gif, not " + Quoted(path));
}

void RequireAnimationSize(TPictureSize size)
{
    if (size.Width > GifMaxSide || size.Height > GifMaxSide)
        throw EUsageError("--animate needs a --size of at most " + std::to_string(GifMaxSide) + "x"
                          + std::to_string(GifMaxSide) + ", not "
                          + Quoted(std::to_string(size.Width) + "x" + std::to_string(size.Height)));
}

TGraphFormat ParseGraphName(const std::string& path)
{
    if (const std::optional<TGraphFormat> format = GraphFormatOfPath(path))
        return *format;
    throw EUsageError("--graph needs a file name ending in " + GraphExtensionList() + ", not " + Quoted(path));
}

TRenderOptions ParseRenderOptions(const std::vector<std::string>& args)
{
    TRenderOptions options;
    bool countGiven = false;
    bool timingGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument and moves i onto it, so the loop then passes over it. Call it
        // once per option. The argument is taken even when it looks like an option: "--dir
        // --every" names a folder called "--every".
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw EUsageError(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--dimension" || arg == "--steps") {
            // One flag serves both options, since both set Steps: neither may be repeated, nor one
            // follow the other.
            if (countGiven)
                throw EUsageError("give --dimension or --steps, once");
            countGiven = true;
            const std::uint64_t count = ParseStepCount(arg, value());
            // A dimension is a number of whole cycles: "--dimension 3" gives StepsPerCycle * 3
            // steps, the same as the default, while "--steps 3" gives just 3.
            options.Steps = arg == "--dimension" ? StepsPerCycle * count : count;
        } else if (arg == "--size") {
            // A repeated --size replaces the earlier one, as do --format, --dir and --threads.
            const TPictureSize size = ParsePictureSize(value());
            options.Width = size.Width;
            options.Height = size.Height;
        } else if (arg == "--no-construction") {
            options.ShowConstruction = false;
        } else if (arg == "--no-labels") {
            options.ShowLabels = false;
        } else if (arg == "--edge-colours") {
            options.EdgeColours = true;
        } else if (arg == "--every") {
            options.Every = true;
        } else if (arg == "--format") {
            options.Format = ParsePictureFormat(value());
        } else if (arg == "--dir") {
            options.Dir = value();
            CheckFolder(options.Dir);
        } else if (arg == "--animate") {
            // An empty Animate stands for an option not yet given, here and in the checks after
            // the loop.
            if (!options.Animate.empty())
                throw EUsageError("give --animate once");
            options.Animate = value();
            RequireAnimationFile(options.Animate);
            RequireFolderOf(options.Animate);
        } else if (arg == "--frame-ms") {
            timingGiven = true;
            options.Timing.FrameMs = ParseFrameMs(value());
        } else if (arg == "--tween") {
            timingGiven = true;
            options.Timing.Tweens = ParseTween(value());
        } else if (arg == "--graph") {
            // Refers into args, so the path is copied when the entry is added. Repeated options
            // add up, and the files are later written in this order.
            const std::string& path = value();
            const TGraphFormat format = ParseGraphName(path);
            RequireFolderOf(path);
            options.Graphs.push_back({path, format});
        } else if (arg == "--threads") {
            options.Threads = ParseThreadCount(arg, value());
        } else if (arg == "--help") {
            // Parsing goes on after --help and --version, so a bad argument elsewhere on the line
            // still raises the error.
            options.Help = true;
        } else if (arg == "--version") {
            options.Version = true;
        } else {
            throw EUsageError("unknown option: " + Quoted(arg));
        }
    }
    if (timingGiven && options.Animate.empty())
        throw EUsageError("--frame-ms and --tween need --animate");
    // Checked here because --size may come after --animate; without --size the default size is
    // checked.
    if (!options.Animate.empty())
        RequireAnimationSize({options.Width, options.Height});
    // A positive --threads count takes the place of the environment's setting, so a bad setting
    // matters only when the count is 0.
    if (options.Threads == 0)
        if (const std::optional<std::string> problem = TWorkers::SettingProblem())
            throw EUsageError(*problem);
    return options;
}

bool SavesPictures(const TRenderOptions& options)
{
    // With only --graph this is false; adding --every makes it true. With none of the three it is
    // true.
    return options.Every || (options.Animate.empty() && options.Graphs.empty());
}
