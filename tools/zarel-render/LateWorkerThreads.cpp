#include "platform/system/WorkerThreads.h"

// The drawing module's thread library: the threads module (ThreadsModule.h), loaded when a job
// first asks for more than the calling thread. Until then no part is running on any other thread.

#include "ModuleEntry.h"
#include "ThreadsModule.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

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

// The first failure of a job's parts, caught in the part that raised it and raised again on the
// calling thread once every part has ended: the exception stays with this module's C++ runtime
// instead of passing through the thread library's. The parts after it do nothing, as the
// library skips those of a job one of whose parts failed.
class TPartFailure {
public:
    void RunPart(const TWorkers::TBody& body, std::size_t begin, std::size_t end)
    {
        if (Failed.load(std::memory_order_acquire))
            return;
        try {
            body(begin, end);
        } catch (...) {
            Keep(std::current_exception());
        }
    }

    void RaiseIfAny() const
    {
        if (First)
            std::rethrow_exception(First);
    }

private:
    void Keep(std::exception_ptr failure)
    {
        const std::lock_guard<std::mutex> hold(Guard);
        if (!First)
            First = std::move(failure);
        Failed.store(true, std::memory_order_release);
    }

    std::mutex Guard;
    std::exception_ptr First;
    std::atomic<bool> Failed = false;
};

// What the thread library raised itself, raised here as an exception of this module's runtime
// that the failure's message (platform/system/Errors.h) shows the same.
void RaiseThreadsFailure(const TThreadsFailure& failure)
{
    // Neither a standard exception nor one of the program's: shown as an unknown failure.
    struct EUnknownThreadsFailure {};
    switch (failure.Kind) {
    case TThreadsFailure::None:
        return;
    case TThreadsFailure::OutOfMemory:
        throw std::bad_alloc();
    case TThreadsFailure::Message:
        throw std::runtime_error(failure.Text);
    case TThreadsFailure::Unknown:
        throw EUnknownThreadsFailure();
    }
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
    const TWorkerThreadCalls* calls = Calls();
    if (calls == nullptr) {
        body(first, last);
        return;
    }
    TPartFailure failure;
    const TWorkers::TBody guarded = [&](std::size_t begin, std::size_t end) { failure.RunPart(body, begin, end); };
    const TThreadsFailure raised = calls->Run(threads, count, first, last, grain, guarded);
    failure.RaiseIfAny();
    RaiseThreadsFailure(raised);
}
