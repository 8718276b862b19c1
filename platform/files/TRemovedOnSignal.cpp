#include "TRemovedOnSignal.h"

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>

#include <unistd.h>

namespace {

constexpr std::array<int, 5> GuardedSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
// More than the files one save ever has named at once.
constexpr std::size_t SlotCount = 8;

// The handler reads the slots without a lock: a slot's path is complete before Used is set.
struct TSlot {
    std::atomic<bool> Used {false};
    char Path[PATH_MAX] {};
};

std::array<TSlot, SlotCount> Slots;
std::array<bool, GuardedSignals.size()> HandlerInstalled {};
std::mutex ListLock;
int NamesListed = 0;

extern "C" void RemoveListedFilesAndDie(int signal)
{
    for (TSlot& slot : Slots)
        if (slot.Used.load())
            unlink(slot.Path);
    // Back to the default action, which ends the process with this signal once the handler
    // returns and the signal is unblocked: the parent sees the death it would have seen anyway.
    struct sigaction fallBack {};
    fallBack.sa_handler = SIG_DFL;
    sigemptyset(&fallBack.sa_mask);
    sigaction(signal, &fallBack, nullptr);
    raise(signal);
}

void InstallHandlers()
{
    for (std::size_t i = 0; i < GuardedSignals.size(); ++i) {
        struct sigaction current {};
        if (sigaction(GuardedSignals[i], nullptr, &current) != 0)
            continue;
        const bool byDefault = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
        if (!byDefault)
            continue;
        struct sigaction guard {};
        guard.sa_handler = RemoveListedFilesAndDie;
        sigemptyset(&guard.sa_mask);
        for (const int other : GuardedSignals)
            sigaddset(&guard.sa_mask, other);
        HandlerInstalled[i] = sigaction(GuardedSignals[i], &guard, nullptr) == 0;
    }
}

void RemoveHandlers()
{
    for (std::size_t i = 0; i < GuardedSignals.size(); ++i) {
        if (!HandlerInstalled[i])
            continue;
        HandlerInstalled[i] = false;
        struct sigaction current {};
        // Someone who set a handler of their own since then keeps it.
        if (sigaction(GuardedSignals[i], nullptr, &current) != 0 || current.sa_handler != RemoveListedFilesAndDie)
            continue;
        struct sigaction byDefault {};
        byDefault.sa_handler = SIG_DFL;
        sigemptyset(&byDefault.sa_mask);
        sigaction(GuardedSignals[i], &byDefault, nullptr);
    }
}

} // namespace

TRemovedOnSignal::TRemovedOnSignal(const std::string& path)
{
    if (path.size() >= PATH_MAX)
        return;
    const std::lock_guard lock(ListLock);
    for (std::size_t i = 0; i < Slots.size(); ++i) {
        if (Slots[i].Used.load())
            continue;
        std::memcpy(Slots[i].Path, path.c_str(), path.size() + 1);
        Slots[i].Used.store(true);
        Slot = static_cast<int>(i);
        if (NamesListed++ == 0)
            InstallHandlers();
        return;
    }
}

TRemovedOnSignal::~TRemovedOnSignal()
{
    if (Slot < 0)
        return;
    const std::lock_guard lock(ListLock);
    Slots[static_cast<std::size_t>(Slot)].Used.store(false);
    if (--NamesListed == 0)
        RemoveHandlers();
}
