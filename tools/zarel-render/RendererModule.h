#pragma once
// The drawing part of zarel-render (the model, the fonts, the picture formats and the threads)
// lives in a module of its own, loaded only when a run draws, so that reading the command line
// and answering --help and --version load none of the libraries it needs.

#include "TRenderOptions.h"

// Loads the module from the folder the build placed it in beside the program and performs the
// run there; returns the exit status. A module that cannot be loaded is reported on standard
// error with the system's reason, exit status 1.
int RunInRendererModule(const TRenderOptions& options);
