#pragma once
// A byte sink that keeps everything written to it, in order, in one block of memory.
// Raises EOutOfMemory when the block cannot grow, asked before it grows: on Linux a growth
// beyond what the process can have would end in the kernel killing it, not in an error.

#include "TByteSink.h"

#include <vector>

class TMemorySink : public TByteSink {
public:
    using TByteSink::Write;
    void Write(std::span<const std::uint8_t> bytes) override;

    const std::vector<std::uint8_t>& Bytes() const { return Data; }

private:
    std::vector<std::uint8_t> Data;
};
