#pragma once
// Text written piece by piece onto a byte sink through a buffer, so that a large file goes out
// in large writes and is never held whole in memory. Numbers are written in the C locale:
// integers in decimal, doubles in the shortest form that reads back as the same double, or, as
// TPlainDouble, in the fewest digits without an exponent that do.

#include "TByteSink.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// A double for formats whose numbers have no exponent (DOT): 9.5e-05 goes out as 0.000095.
struct TPlainDouble {
    double Value;
};

class TTextSink {
public:
    explicit TTextSink(TByteSink& sink) : Sink(sink) {}
    TTextSink(const TTextSink&) = delete;
    TTextSink& operator=(const TTextSink&) = delete;

    // The common short pieces are written inline: a large file is made of millions of them.
    TTextSink& operator<<(std::string_view text)
    {
        if (Used + text.size() > BufferSize)
            return WriteLong(text);
        std::memcpy(Buffer.data() + Used, text.data(), text.size());
        Used += text.size();
        return *this;
    }
    TTextSink& operator<<(std::int64_t value)
    {
        MakeRoom(NumberRoom);
        Used = static_cast<std::size_t>(std::to_chars(Buffer.data() + Used, Buffer.data() + BufferSize, value).ptr
                                        - Buffer.data());
        return *this;
    }
    TTextSink& operator<<(double value);
    TTextSink& operator<<(TPlainDouble number);
    TTextSink& operator<<(int value) { return *this << static_cast<std::int64_t>(value); }
    TTextSink& operator<<(std::size_t value) { return *this << static_cast<std::int64_t>(value); }

    // Passes what is buffered on to the sink; the sink's failures travel out. Text still in the
    // buffer when the object goes is lost: a writer that fails part-way leaves it unsent.
    void Flush();

private:
    static constexpr std::size_t BufferSize = 1 << 16;
    // Room for the longest number: a double's shortest form takes at most 24 characters.
    static constexpr std::size_t NumberRoom = 32;

    void MakeRoom(std::size_t size)
    {
        if (Used + size > BufferSize)
            Flush();
    }
    TTextSink& WriteLong(std::string_view text);

    TByteSink& Sink;
    std::array<char, BufferSize> Buffer;
    std::size_t Used = 0;
};
