/*
 * Checks that an in-memory sink appends what is written to it in call order, and that a growth it
 * cannot afford throws EOutOfMemory without losing the earlier bytes. The second check runs in a
 * child process, so the address-space limit set there ends with the child.
 */
#include "platform/files/TMemorySink.h"
#include "platform/system/Errors.h"
#include "platform/system/MemoryBudget.h"
#include "support/AddressSpaceLimit.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(MemorySinkTest, KeepsBytesAndTextInOrder)
{
    TMemorySink sink;
    const std::vector<std::uint8_t> bytes {0, 255, 7};
    sink.Write(bytes);
    sink.Write(std::string_view("<g>\n"));
    // Empty writes, a default-constructed span among them, add nothing.
    sink.Write(std::span<const std::uint8_t>());
    sink.Write(std::string_view(""));
    EXPECT_EQ(sink.Bytes(), (std::vector<std::uint8_t> {0, 255, 7, '<', 'g', '>', '\n'}));
}

// A growth that would fit under the address-space limit but not with the budget's safety margin
// is refused, and what the sink held stays.
TEST(MemorySinkTest, GrowthBeyondTheMemoryBudgetRaisesOutOfMemory)
{
    if (!AddressSpaceLimitsWork)
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
    constexpr std::size_t Growth = std::size_t{64} << 20;
    enum { Refused = 0, NothingRaised = 10, WrongState = 12, SetupFailed = 13 };
    const int outcome = RunInChild([] {
        TMemorySink sink;
        sink.Write(std::string_view("kept"));
        // Allocated before the limit is set, so that only the sink's own growth can run into it.
        const std::vector<std::uint8_t> large(Growth, 1);
        if (!LimitAddressSpace(Growth + MemoryBudget::SafetyMargin(Growth) / 2))
            return static_cast<int>(SetupFailed);
        try {
            sink.Write(large);
            return static_cast<int>(NothingRaised);
        } catch (const EOutOfMemory&) {
            // A throw that comes after part of the new bytes were appended counts as WrongState.
            return static_cast<int>(sink.Bytes() == std::vector<std::uint8_t> {'k', 'e', 'p', 't'} ? Refused : WrongState);
        }
    });
    EXPECT_EQ(outcome, Refused);
}

} // namespace
