#include "ThreadsModule.h"

#include "platform/system/WorkerThreads.h"

#include <cstdio>
#include <exception>
#include <new>

namespace {

// The text of what the library last raised on this thread, for the drawing module to copy.
constexpr std::size_t RaisedTextSize = 512;
thread_local char RaisedText[RaisedTextSize];

TThreadsFailure Run(int threads, int count, std::size_t first, std::size_t last, std::size_t grain,
                    const TWorkers::TBody& body) noexcept
{
    try {
        WorkerThreads::Run(threads, count, first, last, grain, body);
    } catch (const std::bad_alloc&) {
        return {TThreadsFailure::OutOfMemory};
    } catch (const std::exception& e) {
        // Copied without allocating: the memory may be what ran out.
        std::snprintf(RaisedText, RaisedTextSize, "%s", e.what());
        return {TThreadsFailure::Message, RaisedText};
    } catch (...) {
        return {TThreadsFailure::Unknown};
    }
    return {};
}

} // namespace

extern "C" [[gnu::visibility("default")]] const TWorkerThreadCalls ZarelWorkerThreadCalls = {
    WorkerThreads::InsideJob, WorkerThreads::CurrentSlot, WorkerThreads::Running, Run,
};
