/*
 * Gathers text and formatted numbers in a fixed buffer and hands them to the sink in the order
 * written; the last part goes out only with a final Flush.
 */
#include "TTextSink.h"

#include "DoubleText.h"

#include <array>
#include <cassert>
#include <cstring>

// A piece that does not fit what is left of the buffer.
TTextSink& TTextSink::WriteLong(std::string_view text)
{
    Flush();
    // The buffer is empty now, so a piece of exactly 65536 bytes still fits; a longer one bypasses
    // it.
    if (text.size() > BufferSize) {
        Sink.Write(text);
        return *this;
    }
    std::memcpy(Buffer.data(), text.data(), text.size());
    Used = text.size();
    return *this;
}

TTextSink& TTextSink::operator<<(double value)
{
    MakeRoom(NumberRoom);
    const auto [end, error] = ShortestToChars(Buffer.data() + Used, Buffer.data() + Used + NumberRoom, value);
    assert(error == std::errc());
    Used = static_cast<std::size_t>(end - Buffer.data());
    return *this;
}

TTextSink& TTextSink::operator<<(TPlainDouble number)
{
    // The longest, the smallest negative subnormal, takes 327 characters.
    std::array<char, 328> text;
    const auto [end, error] = ShortestFixedToChars(text.data(), text.data() + text.size(), number.Value);
    assert(error == std::errc());
    return *this << std::string_view(text.data(), static_cast<std::size_t>(end - text.data()));
}

void TTextSink::Flush()
{
    if (Used == 0)
        return;
    const std::size_t used = Used;
    // Emptied before the write: if the sink throws, a later Flush does not send the same text
    // twice.
    Used = 0;
    Sink.Write(std::string_view(Buffer.data(), used));
}
