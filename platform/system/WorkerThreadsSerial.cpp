#include "WorkerThreads.h"

// A build without a thread library: every part runs on the calling thread, in order.

int WorkerThreads::Usable(int)
{
    return 1;
}

bool WorkerThreads::InsideJob()
{
    return false;
}

int WorkerThreads::CurrentSlot()
{
    return 0;
}

int WorkerThreads::Running(int)
{
    return 1;
}

void WorkerThreads::Run(int, int, std::size_t first, std::size_t last, std::size_t, const TWorkers::TBody& body)
{
    body(first, last);
}
