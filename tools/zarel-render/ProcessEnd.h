#pragma once
// The end of a run that loaded the drawing module. What the module and its libraries hold then
// (the font configuration, the faces, the thread pool) is memory and mappings the system takes
// back at once when the process ends; freeing them piece by piece first only makes every run
// slower.

// Ends the process with the status, the C library's streams flushed, without running the
// destructors of static objects. The program prints through those streams alone
// (ProgramOutput.h); the drawing module's C++ streams are its own runtime's, and the module
// flushes them before it returns (RenderCommand.h). In a build under the leak checker nothing is
// skipped: it returns the status for main to return, so that everything is seen freed.
int EndAfterDrawing(int status);
