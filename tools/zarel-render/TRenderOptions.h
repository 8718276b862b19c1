#pragma once
// The command line of zarel-render.

#include "model/ConstructionCycle.h"
#include "output/graph/GraphFile.h"
#include "output/PictureFormat.h"
#include "output/TConstructionAnimation.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A graph file to write, its format named by its extension.
struct TGraphFileOption {
    std::string Path;
    TGraphFormat Format = TGraphFormat::GraphMl;
};

struct TRenderOptions {
    std::uint64_t Steps = StepsPerCycle * 3; // construction steps from the start: the 3-cube
    std::int32_t Width = 256;      // the window's first picture is 256 x 257
    std::int32_t Height = 257;
    bool ShowConstruction = true;
    bool ShowLabels = true;
    bool EdgeColours = false;      // every edge in the colour of its direction
    bool Every = false;            // also save at the start and after every step
    TPictureFormat Format = TPictureFormat::Bmp;
    std::string Dir;               // empty: the current folder
    std::string Animate;           // the animated GIF to write instead of pictures; empty: none
    TAnimationTiming Timing;
    std::vector<TGraphFileOption> Graphs; // graph files to write instead of pictures
    int Threads = 0;               // 0: ZAREL_THREADS, or else all the CPUs the process may use
    bool Help = false;
    bool Version = false;
};

// A command line that cannot be used; the message names the problem in one line.
class EUsageError : public std::runtime_error {
public:
    explicit EUsageError(const std::string& message) : std::runtime_error(message) {}
};

extern const std::string RenderUsage;

// The checks of single values, shared with the front ends that take the same values (the Python
// module): each raises EUsageError with the message zarel-render gives for that text as the
// option's value.
struct TPictureSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};
// A count of steps, for --steps or --dimension as named.
std::uint64_t ParseStepCount(const std::string& option, const std::string& text);
// A --size value, WxH.
TPictureSize ParsePictureSize(const std::string& text);
TPictureFormat ParsePictureFormat(const std::string& text);
int ParseFrameMs(const std::string& text);
int ParseTween(const std::string& text);
// A thread count, for --threads as named.
int ParseThreadCount(const std::string& option, const std::string& text);
// An --animate file: one ending in .gif, in a build that writes GIF. Its folder is not looked at.
void RequireAnimationFile(const std::string& path);
// A picture size an animated GIF can hold.
void RequireAnimationSize(TPictureSize size);
// The format of a --graph file name, by its extension. Its folder is not looked at.
TGraphFormat ParseGraphName(const std::string& path);

// Whether the pictures are saved: unless an animation or a graph file takes their place, or
// --every asks for them as well.
bool SavesPictures(const TRenderOptions& options);

// Raises EUsageError for an unknown option, a missing or malformed value (a size with a side of
// 0 included), a folder that does not exist or cannot be entered, or a ZAREL_THREADS in the
// environment that is no thread count.
TRenderOptions ParseRenderOptions(const std::vector<std::string>& args);
