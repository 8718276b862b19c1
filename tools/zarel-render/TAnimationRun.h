#pragma once

#include "TProgress.h"
#include "TRenderOptions.h"

#include "platform/files/TByteSink.h"

#include <cstdint>
#include <functional>
#include <string_view>

// Told before each step of a pass, the step numbered from 0 and the pass named "colours" or
// "frames". What it raises ends the animation there.
using TAnimationStepListener = std::function<void(std::uint64_t step, std::string_view pass)>;

// Plays the options' construction twice on fresh models: once to gather the colours the pictures
// use, once to write the animated GIF into the sink.
void WriteAnimation(const TRenderOptions& options, TByteSink& sink, const TAnimationStepListener& stepStarting);
// The same, the progress counting the steps of each pass.
void WriteAnimation(const TRenderOptions& options, TByteSink& sink, TProgress& progress);
