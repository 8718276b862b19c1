#pragma once
// While it lives, the named file is on a short list that a handler of SIGINT, SIGTERM, SIGHUP,
// SIGQUIT and SIGPIPE removes before that signal ends the process, so an interrupted save leaves
// no temporary file behind where the file had to have a name. Signals the process ignores or
// handles itself are left as they are; the handlers are in place only while the list holds a
// name. SIGKILL cannot be caught: that is why saving prefers unnamed temporary files.

#include <string>

class TRemovedOnSignal {
public:
    // A path too long for the list, or a full list, leaves the file unguarded: the save still
    // works, only an interruption could leave the file behind.
    explicit TRemovedOnSignal(const std::string& path);
    ~TRemovedOnSignal();
    TRemovedOnSignal(const TRemovedOnSignal&) = delete;
    TRemovedOnSignal& operator=(const TRemovedOnSignal&) = delete;

private:
    int Slot = -1;
};
