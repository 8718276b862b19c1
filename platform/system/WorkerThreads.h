#pragma once
// The thread library under TWorkers: oneTBB's work-stealing pool, or, in a build without it, the
// calling thread alone. TWorkers decides how many threads a job may have; these run them.

#include "TWorkers.h"

#include <cstddef>

namespace WorkerThreads {

// As many of the wanted threads as the library can give; 1 in a build without threads.
int Usable(int wanted);

// Whether the calling thread is running a part of a job.
bool InsideJob();

// The slot of the thread running a part, from 0 to the count the job runs with - 1.
int CurrentSlot();

// The threads, the caller's among them, running for a count: 1 until a job needs more.
int Running(int count);

// Calls body on disjoint ranges, none shorter than grain but the last, that together cover
// [first, last), on up to threads of the count's threads (starting those not running yet, as many
// as the memory left has room for), and returns once all are done; the first exception a part
// raises is raised here.
void Run(int threads, int count, std::size_t first, std::size_t last, std::size_t grain, const TWorkers::TBody& body);

} // namespace WorkerThreads
