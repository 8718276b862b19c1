#pragma once

#include "TProgress.h"
#include "TRenderOptions.h"

#include "platform/files/TByteSink.h"

// Plays the options' construction twice on fresh models: once to gather the colours the pictures
// use, once to write the animated GIF into the sink. The progress counts the steps of each,
// named "colours" and "frames".
void WriteAnimation(const TRenderOptions& options, TByteSink& sink, TProgress& progress);
