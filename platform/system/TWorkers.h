#pragma once
// The threads one operation may split its work over. What callers see stays single-threaded:
// ParallelFor returns only when every part is done, and nothing runs between operations.
//
// The count is the number of CPUs the process may use (its affinity mask) unless ZAREL_THREADS or
// SetCount says otherwise, never more than the CPUs the thread library runs on (more would not
// run at once); with the CPUs' count a job takes no more threads than the control group's CPU
// quota, rounded up, allows, read at the first job worth a worker. Workers are started only when
// a job is worth them, and no more than a small part of the memory the process can still get has
// room for when they start: a thread that cannot be started would end the process, and a job
// then runs on fewer threads than the count. With a count of 1 every part runs on the calling
// thread, in order, and no other thread is started; a build without a thread library
// (ZAREL_WITH_TBB off) always has that count, whatever is asked.
//
// Parts should not allocate: each thread's first allocation gives it an arena of its own, which
// takes address space. Scratch is taken beforehand, one per slot.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TWorkers {
public:
    // The most threads ParallelFor uses: scratch for each slot is taken for this many.
    static int Count();
    // The number, from 0 to Count() - 1, of the thread running a part: two parts running at once
    // never share it.
    static int Slot();
    // Sets the count; 0 goes back to the default.
    static void SetCount(int count);
    // The CPUs the process may use now.
    static int AvailableProcessors();
    // The count a ZAREL_THREADS value asks for: a whole number from 1 to MaxCount; nullopt for any
    // other text.
    static std::optional<int> ParseCount(std::string_view text);
    static constexpr int MaxCount = 1024;
    // The environment variable that sets the default count.
    static constexpr const char* SettingName = "ZAREL_THREADS";
    // What is wrong with a count given as text under that name (an option, the setting), in one
    // line: ZAREL_THREADS needs a whole number from 1 to 1024, not "abc"; nullopt for a count.
    static std::optional<std::string> CountProblem(std::string_view name, std::string_view text);
    // The same for the setting in the environment; nullopt when it is unset or a count, which
    // the default then is. Any other value leaves the default to the CPUs.
    static std::optional<std::string> SettingProblem();

    using TBody = std::function<void(std::size_t begin, std::size_t end)>;
    // Calls body on disjoint ranges that together cover [0, count), none shorter than grain but
    // the last, on up to Count() threads, and returns when all are done. A job takes threads
    // only when its work pays for waking them: the cost of its items is what they cost the last
    // time the same loop (the same body type) ran on the caller, or for a loop not met before,
    // what its first parts cost on the caller. A job too small stays on the caller, and no
    // worker thread is started before the first job worth one. The first exception a part
    // raises is raised here once all parts have stopped.
    static void ParallelFor(std::size_t count, std::size_t grain, const TBody& body);
};
