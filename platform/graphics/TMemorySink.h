#pragma once
// A byte sink that keeps everything written to it, in order, in one block of memory.
// Raises EOutOfMemory when the block cannot grow.

#include "Errors.h"
#include "TByteSink.h"

#include <new>
#include <stdexcept>
#include <vector>

class TMemorySink : public TByteSink {
public:
    using TByteSink::Write;
    void Write(std::span<const std::uint8_t> bytes) override
    {
        try {
            Data.insert(Data.end(), bytes.begin(), bytes.end());
        } catch (const std::bad_alloc&) {
            throw EOutOfMemory();
        } catch (const std::length_error&) {
            throw EOutOfMemory();
        }
    }

    const std::vector<std::uint8_t>& Bytes() const { return Data; }

private:
    std::vector<std::uint8_t> Data;
};
