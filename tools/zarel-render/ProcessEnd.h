#pragma once
// The end of a run that loaded the drawing module. What the module and its libraries hold then
// (the font configuration, the faces, the thread pool) is memory and mappings the system takes
// back at once when the process ends; freeing them piece by piece first only makes every run
// slower.

// Ends the process with the status, the standard streams flushed, without running the
// destructors of static objects. The drawing module's streams are its own C++ runtime's and are
// flushed by the module before it returns (RenderCommand.h); the system's buffers under both are
// flushed here. In a build under the leak checker nothing is skipped: it
// returns the status for main to return, so that everything is seen freed.
int EndAfterDrawing(int status);
