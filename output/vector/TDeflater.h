#pragma once
// Pieces of a document compressed one by one into the zlib format (as PDF's FlateDecode reads
// it) by libdeflate, at a level chosen by the caller: 1 is the fastest, 12 the smallest.

#include <cstdint>
#include <span>
#include <vector>

struct libdeflate_compressor;

class TDeflater {
public:
    // Raises EOutOfMemory when the compressor's tables cannot be had, EEncodeError when libdeflate
    // cannot be loaded.
    explicit TDeflater(int level);
    ~TDeflater();
    TDeflater(const TDeflater&) = delete;
    TDeflater& operator=(const TDeflater&) = delete;

    // Loads libdeflate now, if no compressor has yet; raises EEncodeError when it cannot be loaded.
    static void Load();

    // The piece compressed, valid until the next call.
    std::span<const std::uint8_t> Compress(std::span<const std::uint8_t> piece);

private:
    libdeflate_compressor* Compressor = nullptr;
    std::vector<std::uint8_t> Output;
};
