#pragma once
// The construction as a sequence of animation frames: the model's picture at the start, and for
// every step its in-between pictures (TStepMotion) and the picture after it. The key frames are
// the very pictures the steps draw; the in-between ones are drawn by the same model.
//
// Timing, in the hundredths of a second an animated GIF stores:
//  - every key frame is shown FrameMs; the last one at least LastFrameMs, a pause before the
//    animation starts again;
//  - a step that moves takes FrameMs from one key frame to the next, spread evenly over its
//    in-between frames, each shown at least GifShortestDelayMs.

#include <cstdint>
#include <functional>

class TBitmap;
class TZarel;

struct TAnimationTiming {
    static constexpr int DefaultFrameMs = 800;
    static constexpr int MaxTweens = 60;
    static constexpr int LastFrameMs = 3000;

    int FrameMs = DefaultFrameMs; // a multiple of GifDelayUnitMs, from GifShortestDelayMs to GifLongestDelayMs
    int Tweens = 0;               // in-between frames per step that moves, 0 to MaxTweens
};

// Gets each frame: the model's picture, and how long it is shown.
using TFrameVisitor = std::function<void(const TBitmap& picture, int delayMs)>;
// Told before each step, numbered from 0, with the dimension reached so far.
using TStepListener = std::function<void(std::uint64_t step, std::int32_t dimension)>;

// Performs the first `steps` construction steps of the cycle on a model that has performed none,
// giving every frame to the visitor in order. Failures of the steps travel out as they are
// raised; the frames given before them were complete.
void PlayConstruction(TZarel& model, std::uint64_t steps, const TAnimationTiming& timing,
                      const TFrameVisitor& frame, const TStepListener& stepStarting = {});
