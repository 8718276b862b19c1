#pragma once
// The run of zarel-render once its command line is read: what the drawing module offers the
// program that loads it.

#include "TRenderOptions.h"

// Performs the run, printing the files written on standard output and, on a failure, its
// message on standard error; returns the exit status. The module has a C++ runtime of its own,
// the program another: nothing raised here reaches the program, and the list of files is
// flushed and checked here, where its stream is.
extern "C" [[gnu::visibility("default")]] int ZarelRenderCommand(const TRenderOptions& options) noexcept;

// The name the loading program looks the entry up by, and its type.
inline constexpr const char* RenderCommandName = "ZarelRenderCommand";
using TRenderCommand = int(const TRenderOptions& options) noexcept;
