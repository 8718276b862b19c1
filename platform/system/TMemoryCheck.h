#pragma once
// Answers "may I have N bytes?" without reading the system's memory figures at every question.
// Reading them takes several small files; a burst of steps asks many times a second. So the
// room a reading found is kept, and a request is granted from it, less what was granted since,
// while the reading is young, the process's own limits are those it was taken under and the
// requests stay small beside that room. Any other request takes a fresh reading, and a refusal
// always comes from one.

#include "MemoryBudget.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>

class TMemoryCheck {
public:
    using TClock = std::chrono::steady_clock;
    // The room the system leaves the process now, in bytes.
    using TRoomReader = std::function<std::uint64_t()>;
    // The process's own limits, which it may change itself at any moment.
    using TLimitsReader = std::function<MemoryBudget::TProcessLimits()>;
    using TNow = std::function<TClock::time_point()>;

    // How long a reading answers requests.
    static constexpr std::chrono::milliseconds MaxAge{250};
    // Requests granted from one reading may take together this fraction of its room.
    static constexpr std::uint64_t GrantedShareDivisor = 4;

    TMemoryCheck(TRoomReader readRoom, TLimitsReader readLimits, TNow now = TClock::now);

    // Whether `needed` bytes (the request with its margins) fit. Safe to call from several threads.
    bool CanHave(std::uint64_t needed);

    // How many readings were taken so far.
    int Readings() const { return ReadingCount; }

private:
    TRoomReader ReadRoom;
    TLimitsReader ReadLimits;
    TNow Now;
    MemoryBudget::TProcessLimits Limits;
    std::mutex Lock;
    bool HasReading = false;
    TClock::time_point Taken;
    std::uint64_t Room = 0;
    std::uint64_t Granted = 0;
    int ReadingCount = 0;
};
