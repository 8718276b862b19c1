#include "TDeflater.h"

#include "platform/system/Errors.h"
#include "platform/system/TLateLibrary.h"

#include <libdeflate.h>

#include <cassert>

namespace {

// The library's name as the system's loader finds it.
constexpr const char* LibdeflateLibrary = "libdeflate.so.0";

// The functions of libdeflate this file calls, found in the library once it is loaded.
struct TLibdeflate {
    decltype(&libdeflate_alloc_compressor) AllocCompressor = nullptr;
    decltype(&libdeflate_free_compressor) FreeCompressor = nullptr;
    decltype(&libdeflate_zlib_compress_bound) CompressBound = nullptr;
    decltype(&libdeflate_zlib_compress) Compress = nullptr;
};

// Loaded by the first PDF and kept to the end of the process.
const TLibdeflate& Libdeflate()
{
    return LateFunctionsOrRaise<TLibdeflate>(LibdeflateLibrary, "The PDF picture",
        [](const TLateLibrary& library, TLibdeflate& deflate) {
            return library.Find("libdeflate_alloc_compressor", deflate.AllocCompressor)
                && library.Find("libdeflate_free_compressor", deflate.FreeCompressor)
                && library.Find("libdeflate_zlib_compress_bound", deflate.CompressBound)
                && library.Find("libdeflate_zlib_compress", deflate.Compress);
        });
}

} // namespace

TDeflater::TDeflater(int level) : Compressor(Libdeflate().AllocCompressor(level))
{
    if (Compressor == nullptr)
        throw EOutOfMemory();
}

void TDeflater::Load()
{
    Libdeflate();
}

TDeflater::~TDeflater()
{
    Libdeflate().FreeCompressor(Compressor);
}

std::span<const std::uint8_t> TDeflater::Compress(std::span<const std::uint8_t> piece)
{
    const TLibdeflate& deflate = Libdeflate();
    // With room for the bound, compression cannot run out of it.
    Output.resize(deflate.CompressBound(Compressor, piece.size()));
    const std::size_t size = deflate.Compress(Compressor, piece.data(), piece.size(), Output.data(), Output.size());
    assert(size > 0);
    return std::span<const std::uint8_t>(Output.data(), size);
}
