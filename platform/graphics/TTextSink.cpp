/*
 * Gathers text and numbers in one buffer and passes them on in order, when the next piece might
 * not fit or on Flush.
 */
#include "TTextSink.h"

#include <cassert>
#include <charconv>
#include <cstring>

void TTextSink::MakeRoom(std::size_t size)
{
    if (Used + size > BufferSize)
        Flush();
}

TTextSink& TTextSink::operator<<(std::string_view text)
{
    if (text.size() > BufferSize) {
        // What is buffered came earlier, so it must go out first.
        Flush();
        Sink.Write(text);
        return *this;
    }
    MakeRoom(text.size());
    std::memcpy(Buffer.data() + Used, text.data(), text.size());
    Used += text.size();
    return *this;
}

TTextSink& TTextSink::operator<<(std::int64_t value)
{
    MakeRoom(NumberRoom);
    const auto [end, error] = std::to_chars(Buffer.data() + Used, Buffer.data() + Used + NumberRoom, value);
    assert(error == std::errc());
    Used = static_cast<std::size_t>(end - Buffer.data());
    return *this;
}

TTextSink& TTextSink::operator<<(double value)
{
    MakeRoom(NumberRoom);
    // Without a format this is the shortest text that reads back as the same double.
    const auto [end, error] = std::to_chars(Buffer.data() + Used, Buffer.data() + Used + NumberRoom, value);
    assert(error == std::errc());
    Used = static_cast<std::size_t>(end - Buffer.data());
    return *this;
}

void TTextSink::Flush()
{
    if (Used == 0)
        return;
    const std::size_t used = Used;
    // Emptied before the write, so that a sink that throws is not handed the same text again.
    Used = 0;
    Sink.Write(std::string_view(Buffer.data(), used));
}
