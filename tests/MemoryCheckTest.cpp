/*
 * Checks when a memory check may answer from its last reading and when it has to take a new one,
 * by counting readings while the test changes the room, the limits and the time.
 */
#include "platform/system/TMemoryCheck.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A check on a room and limits the test sets, with a clock the test moves.
struct TFakeSystem {
    // Check is declared last because its functions read the fields above it through this; a copy
    // of the struct would still read the original's fields.
    std::uint64_t Room = 1000;
    MemoryBudget::TProcessLimits Limits;
    TMemoryCheck::TClock::time_point Time{};
    TMemoryCheck Check{[this] { return Room; }, [this] { return Limits; }, [this] { return Time; }};
};

} // namespace

TEST(MemoryCheckTest, SmallRequestsShareOneReadingUntilTheirShareOfItsRoomIsUsed)
{
    TFakeSystem system; // a quarter of the room: 250 bytes between readings
    EXPECT_TRUE(system.Check.CanHave(100));
    EXPECT_TRUE(system.Check.CanHave(100));
    EXPECT_EQ(system.Check.Readings(), 1);
    EXPECT_TRUE(system.Check.CanHave(100)) << "past the share: read again, and it fits";
    EXPECT_EQ(system.Check.Readings(), 2);
    // Even with the 100 before it the total is 250, which reaches the share but does not pass it.
    EXPECT_TRUE(system.Check.CanHave(150));
    EXPECT_EQ(system.Check.Readings(), 2);
}

TEST(MemoryCheckTest, AReadingIsTakenAgainWhenOldOrWhenTheProcessLimitsChange)
{
    TFakeSystem system;
    EXPECT_TRUE(system.Check.CanHave(10));
    system.Time += TMemoryCheck::MaxAge - 1ms;
    EXPECT_TRUE(system.Check.CanHave(10));
    EXPECT_EQ(system.Check.Readings(), 1);
    // The age is now exactly MaxAge, which already counts as old.
    system.Time += 1ms;
    EXPECT_TRUE(system.Check.CanHave(10));
    EXPECT_EQ(system.Check.Readings(), 2);
    // No time passes here, so the changed limit alone must cause the third reading.
    system.Limits.AddressSpace = 1 << 20;
    EXPECT_TRUE(system.Check.CanHave(10));
    EXPECT_EQ(system.Check.Readings(), 3);
}

TEST(MemoryCheckTest, ARefusalAlwaysComesFromAFreshReading)
{
    TFakeSystem system;
    EXPECT_TRUE(system.Check.CanHave(10));
    system.Room = 200; // someone else took most of the memory
    EXPECT_FALSE(system.Check.CanHave(300)) << "beyond the share of the old room: read, and refuse";
    EXPECT_EQ(system.Check.Readings(), 2);
    EXPECT_FALSE(system.Check.CanHave(201)) << "more than the fresh room: read again before refusing";
    EXPECT_EQ(system.Check.Readings(), 3);
    system.Room = 1000;
    // A refusal is not remembered: the same request is measured again and now fits in 1000.
    EXPECT_TRUE(system.Check.CanHave(201)) << "the room came back";
}
