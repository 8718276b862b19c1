#include "platform/system/WorkerThreads.h"

// The drawing module's thread library: the threads module (ThreadsModule.h), loaded when a job
// first asks for more than the calling thread. Until then no part is running on any other thread.

#include "ModuleEntry.h"
#include "ThreadsModule.h"

#include <algorithm>
#include <atomic>
#include <string>

namespace {

// Set once, by the first job worth a worker; the workers read it only after that.
std::atomic<const TWorkerThreadCalls*> Loaded = nullptr;

// Where the build and the package put it: in the drawing module's own folder.
const TWorkerThreadCalls* LoadThreadsModule()
{
    // Without the module every part runs on the caller, with the same pictures: only speed is
    // lost, so why it could not be loaded is not reported.
    std::string reason;
    const std::string folder = ModuleFolder(reinterpret_cast<const void*>(&LoadThreadsModule));
    return static_cast<const TWorkerThreadCalls*>(ModuleEntry(folder + ZAREL_THREADS_MODULE, WorkerThreadCallsName, reason));
}

// The calls, the module loaded first; nullptr where it cannot be, and every part then runs on
// the calling thread.
const TWorkerThreadCalls* Calls()
{
    static const TWorkerThreadCalls* const calls = [] {
        const TWorkerThreadCalls* found = LoadThreadsModule();
        Loaded.store(found, std::memory_order_release);
        return found;
    }();
    return calls;
}

} // namespace

int WorkerThreads::Usable(int wanted)
{
    // As oneTBB's side answers, which asks neither the library nor the memory before a thread starts.
    return std::max(1, wanted);
}

bool WorkerThreads::InsideJob()
{
    const TWorkerThreadCalls* calls = Loaded.load(std::memory_order_acquire);
    return calls != nullptr && calls->InsideJob();
}

int WorkerThreads::CurrentSlot()
{
    const TWorkerThreadCalls* calls = Loaded.load(std::memory_order_acquire);
    return calls == nullptr ? 0 : calls->CurrentSlot();
}

int WorkerThreads::Running(int count)
{
    const TWorkerThreadCalls* calls = Loaded.load(std::memory_order_acquire);
    return calls == nullptr ? 1 : calls->Running(count);
}

void WorkerThreads::Run(int threads, int count, std::size_t first, std::size_t last, std::size_t grain,
                        const TWorkers::TBody& body)
{
    if (const TWorkerThreadCalls* calls = Calls()) {
        calls->Run(threads, count, first, last, grain, body);
        return;
    }
    body(first, last);
}
