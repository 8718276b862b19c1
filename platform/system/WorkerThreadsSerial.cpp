#include "WorkerThreads.h"

// A build without a thread library: every part runs on the calling thread, in order.

int WorkerThreads::Usable(int)
{
    return 1;
}

int WorkerThreads::CurrentSlot()
{
    return 0;
}

void WorkerThreads::Run(int, std::size_t count, std::size_t, const TWorkers::TBody& body)
{
    body(0, count);
}
