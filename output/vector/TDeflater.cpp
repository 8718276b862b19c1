#include "TDeflater.h"

#include "platform/system/Errors.h"

#include <libdeflate.h>

#include <cassert>

TDeflater::TDeflater(int level) : Compressor(libdeflate_alloc_compressor(level))
{
    if (Compressor == nullptr)
        throw EOutOfMemory();
}

TDeflater::~TDeflater()
{
    libdeflate_free_compressor(Compressor);
}

std::span<const std::uint8_t> TDeflater::Compress(std::span<const std::uint8_t> piece)
{
    // With room for the bound, compression cannot run out of it.
    Output.resize(libdeflate_zlib_compress_bound(Compressor, piece.size()));
    const std::size_t size = libdeflate_zlib_compress(Compressor, piece.data(), piece.size(), Output.data(), Output.size());
    assert(size > 0);
    return std::span<const std::uint8_t>(Output.data(), size);
}
