/*
 * Appends each piece to one vector, asking the memory budget only when the capacity has to grow,
 * and reports a failure to grow as EOutOfMemory.
 */
#include "TMemorySink.h"

#include "platform/system/Errors.h"

#include "platform/system/MemoryBudget.h"

#include <algorithm>
#include <new>
#include <stdexcept>

void TMemorySink::Write(std::span<const std::uint8_t> bytes)
{
    const std::size_t needed = Data.size() + bytes.size();
    // An unsigned sum that wrapped around comes out smaller than either part.
    if (needed < Data.size())
        throw EOutOfMemory();
    try {
        if (needed > Data.capacity()) {
            // Doubling keeps the checks and the copies few.
            const std::size_t capacity = std::max(needed, Data.capacity() * 2);
            // With a capacity of 100 and 250 bytes needed this asks for 250, not 200.
            if (!MemoryBudget::CanHave(capacity))
                throw EOutOfMemory();
            Data.reserve(capacity);
        }
        Data.insert(Data.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    } catch (const std::length_error&) {
        throw EOutOfMemory();
    }
}
