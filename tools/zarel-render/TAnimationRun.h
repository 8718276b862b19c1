#pragma once

#include "TRenderOptions.h"

#include "model/TConstructionAnimation.h"
#include "platform/graphics/TByteSink.h"

// Plays the options' construction twice on fresh models: once to gather the colours the pictures
// use, once to write the animated GIF into the sink. The listener hears of every step of both.
void WriteAnimation(const TRenderOptions& options, TByteSink& sink, const TStepListener& stepStarting);
