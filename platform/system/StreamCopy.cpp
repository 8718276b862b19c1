#include "StreamCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

// The stores go out a whole cache line at a time: a line only partly written through them would
// be read back from memory after all.
constexpr std::size_t LineBytes = 64;
constexpr std::size_t VectorBytes = sizeof(__m128i);

} // namespace

void StreamCopy(void* to, const void* from, std::size_t bytes)
{
    auto* out = static_cast<char*>(to);
    const auto* in = static_cast<const char*>(from);
    // The part before the first whole line, and the part after the last, are copied plainly.
    const std::size_t head = std::min(bytes, (LineBytes - reinterpret_cast<std::uintptr_t>(out) % LineBytes) % LineBytes);
    std::memcpy(out, in, head);
    out += head;
    in += head;
    bytes -= head;
    const std::size_t lines = bytes / LineBytes * LineBytes;
    for (std::size_t i = 0; i < lines; i += LineBytes) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + VectorBytes));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 2 * VectorBytes));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 3 * VectorBytes));
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + VectorBytes), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + 2 * VectorBytes), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(out + i + 3 * VectorBytes), d);
    }
    std::memcpy(out + lines, in + lines, bytes - lines);
    // The streamed stores are ordered after no other store until this fence.
    _mm_sfence();
}

#else

void StreamCopy(void* to, const void* from, std::size_t bytes)
{
    std::memcpy(to, from, bytes);
}

#endif
