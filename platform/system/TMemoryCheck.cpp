/*
 * Each request is booked against the last reading under one lock, so two threads are never granted
 * the same bytes.
 */
#include "TMemoryCheck.h"

#include <algorithm>
#include <utility>

TMemoryCheck::TMemoryCheck(TRoomReader readRoom, TLimitsReader readLimits, TNow now)
    : ReadRoom(std::move(readRoom)), ReadLimits(std::move(readLimits)), Now(std::move(now))
{
}

bool TMemoryCheck::CanHave(std::uint64_t needed)
{
    const std::lock_guard<std::mutex> hold(Lock);
    const TClock::time_point now = Now();
    const MemoryBudget::TProcessLimits limits = ReadLimits();
    const bool young = HasReading && now - Taken < MaxAge && limits == Limits;
    const std::uint64_t share = Room / GrantedShareDivisor;
    // With a Room of 400 the share is 100: after 70 granted, 30 more pass. The min stops the
    // unsigned subtraction wrapping when Granted exceeds the share.
    if (young && needed <= share - std::min(Granted, share)) {
        Granted += needed;
        return true;
    }
    Room = ReadRoom();
    Limits = limits;
    Taken = now;
    Granted = 0;
    HasReading = true;
    ++ReadingCount;
    if (needed > Room)
        return false;
    Granted = needed;
    return true;
}
