// A module linked as zarel-render's drawing module is: a C++ runtime of its own, and the workers'
// side that loads the threads module (with oneTBB and the shared C++ runtime) at the first job
// worth a worker. Its one entry runs a job whose parts fail on the workers and tells its caller,
// as plain data, what the job raised there.

#include "PartFailureModule.h"

#include "platform/system/Errors.h"
#include "platform/system/TWorkers.h"
#include "support/BusyParts.h"

#include <cstdio>
#include <new>
#include <string>
#include <thread>

namespace {

constexpr std::size_t Parts = 40;

[[noreturn]] void Raise(TPartFailureKind kind)
{
    if (kind == TPartFailureKind::ProgramsOutOfMemory)
        throw EOutOfMemory();
    if (kind == TPartFailureKind::StandardOutOfMemory)
        throw std::bad_alloc();
    throw EWriteError("Zarel24.bmp", "No space left on device");
}

// Whether the job raised the kind its parts raise, caught as that type.
TPartFailureCaught CatchAs(TPartFailureKind kind, char* text, std::size_t size)
{
    // Keeps the message of what was caught as the kind named.
    const auto caught = [&](TPartFailureKind as, const std::string& message) {
        std::snprintf(text, size, "%s", message.c_str());
        return as == kind ? TPartFailureCaught::AsRaised : TPartFailureCaught::AsOther;
    };
    const std::thread::id caller = std::this_thread::get_id();
    try {
        TWorkers::ParallelFor(Parts, 1, [&](std::size_t, std::size_t) {
            Spin(BusyPart);
            if (std::this_thread::get_id() != caller)
                Raise(kind);
        });
        return TPartFailureCaught::Nothing;
    } catch (const EOutOfMemory& e) {
        return caught(TPartFailureKind::ProgramsOutOfMemory, e.what());
    } catch (const std::bad_alloc&) {
        return caught(TPartFailureKind::StandardOutOfMemory, FailureMessage(std::current_exception()));
    } catch (const EFileError& e) {
        return caught(TPartFailureKind::FileError, e.WithReason(e.FileName()));
    } catch (...) {
        std::snprintf(text, size, "%s", FailureMessage(std::current_exception()).c_str());
        return TPartFailureCaught::AsOther;
    }
}

} // namespace

extern "C" TPartFailureCaught ZarelPartFailure(TPartFailureKind kind, char* text, std::size_t size) noexcept
{
    try {
        return CatchAs(kind, text, size);
    } catch (...) {
        return TPartFailureCaught::AsOther;
    }
}
