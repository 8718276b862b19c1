#pragma once
// Where an encoder or a file writer puts its output: bytes in order, piece by piece. The safe
// replacing file (TReplacingFile) is one; TMemorySink keeps them in memory.

#include <cstdint>
#include <span>
#include <string_view>

class TByteSink {
public:
    virtual ~TByteSink() = default;

    // Takes the bytes after everything written before; raises the sink's own failure (for a
    // file EWriteError) when they cannot be taken.
    virtual void Write(std::span<const std::uint8_t> bytes) = 0;

    // Text goes out as its bytes, without a terminating zero.
    void Write(std::string_view text)
    {
        Write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
};
