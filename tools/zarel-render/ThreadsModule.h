#pragma once
// zarel-render's thread library: oneTBB comes with a module of its own beside the drawing module,
// loaded by the first job worth a worker thread, so that a run without one loads none of it.

#include "platform/system/TWorkers.h"

#include <cstddef>

// What the thread library itself raised in a Run, as plain data: the threads module's C++
// runtime is the shared one oneTBB needs, the drawing module's is a copy of its own, so no
// exception passes between them. The parts' own failures never reach the library: the drawing
// module catches them in the part and raises them again itself.
struct TThreadsFailure {
    enum TKind { None, OutOfMemory, Message, Unknown };
    TKind Kind = None;
    // For Message: the exception's text, valid until the calling thread's next Run.
    const char* Text = "";
};

// The thread library's side of the workers (platform/system/WorkerThreads.h), as the threads
// module offers it; Run returns what it raised instead of raising it.
struct TWorkerThreadCalls {
    bool (*InsideJob)();
    int (*CurrentSlot)();
    int (*Running)(int count);
    TThreadsFailure (*Run)(int threads, int count, std::size_t first, std::size_t last, std::size_t grain,
                           const TWorkers::TBody& body) noexcept;
};

// The name the drawing module looks the calls up by.
inline constexpr const char* WorkerThreadCallsName = "ZarelWorkerThreadCalls";
