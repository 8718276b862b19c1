#include "ThreadsModule.h"

#include "platform/system/WorkerThreads.h"

extern "C" const TWorkerThreadCalls ZarelWorkerThreadCalls = {
    WorkerThreads::InsideJob, WorkerThreads::CurrentSlot, WorkerThreads::Running, WorkerThreads::Run,
};
