#pragma once
// zarel-render's thread library: oneTBB comes with a module of its own beside the drawing module,
// loaded by the first job worth a worker thread, so that a run without one loads none of it.

#include "platform/system/TWorkers.h"

#include <cstddef>

// The thread library's side of the workers (platform/system/WorkerThreads.h), as the threads
// module offers it.
struct TWorkerThreadCalls {
    bool (*InsideJob)();
    int (*CurrentSlot)();
    int (*Running)(int count);
    void (*Run)(int threads, int count, std::size_t first, std::size_t last, std::size_t grain,
                const TWorkers::TBody& body);
};

// The name the drawing module looks the calls up by.
inline constexpr const char* WorkerThreadCallsName = "ZarelWorkerThreadCalls";
