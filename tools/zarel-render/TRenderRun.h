#pragma once

#include "TProgress.h"
#include "TRenderOptions.h"

#include <ostream>

// Builds the model on a picture of the options' size, applies the display switches as the
// window's check boxes do, performs the steps and saves the pictures, printing each file's path
// and telling the progress each step and each save. Failures travel out as the model's
// exceptions; pictures saved before them stay.
void RunRender(const TRenderOptions& options, std::ostream& out, TProgress& progress);
