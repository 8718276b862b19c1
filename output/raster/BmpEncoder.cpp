#include "BmpEncoder.h"

#include "platform/graphics/TBitmap.h"
#include "platform/system/Errors.h"

#include "platform/system/MemoryBudget.h"
#include "platform/system/TWorkers.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::size_t InfoHeaderSize = 40;
constexpr std::size_t PixelRowsOffset = FileHeaderSize + InfoHeaderSize;
constexpr std::uint16_t Planes = 1;
constexpr std::uint16_t BitsPerPixel = 24;
constexpr std::uint32_t NoCompression = 0;
constexpr std::size_t BytesPerPixel = BitsPerPixel / 8;
constexpr std::size_t RowAlignmentBits = 32;
constexpr std::size_t RowAlignmentBytes = RowAlignmentBits / 8;

// Each row is padded to a whole number of 32-bit words.
std::size_t RowSize(std::size_t width)
{
    return (width * BitsPerPixel + RowAlignmentBits - 1) / RowAlignmentBits * RowAlignmentBytes;
}

// Writes little-endian fields one after the other into a buffer of the right size.
class TFieldWriter {
public:
    explicit TFieldWriter(std::uint8_t* start) : At(start) {}

    void U8(std::uint8_t value) { *At++ = value; }
    void U16(std::uint16_t value)
    {
        U8(static_cast<std::uint8_t>(value));
        U8(static_cast<std::uint8_t>(value >> 8));
    }
    void U32(std::uint32_t value)
    {
        U16(static_cast<std::uint16_t>(value));
        U16(static_cast<std::uint16_t>(value >> 16));
    }

private:
    std::uint8_t* At;
};

TBmpFile AllocateFile(std::size_t size)
{
    // Linux would rather kill the process than refuse the memory later: ask first.
    if (!MemoryBudget::CanHave(size))
        throw EStreamError();
    try {
        return TBmpFile(size);
    } catch (const std::bad_alloc&) {
        throw EStreamError();
    } catch (const std::length_error&) {
        throw EStreamError();
    }
}

void WriteHeaders(TFieldWriter& out, std::uint32_t width, std::uint32_t height, std::uint32_t imageSize)
{
    out.U8('B'); // Signature
    out.U8('M');
    out.U32(static_cast<std::uint32_t>(PixelRowsOffset) + imageSize); // File size
    out.U16(0); // Reserved
    out.U16(0); // Reserved
    out.U32(static_cast<std::uint32_t>(PixelRowsOffset)); // Offset of the pixel rows
    out.U32(static_cast<std::uint32_t>(InfoHeaderSize)); // Information header size
    out.U32(width); // Width
    out.U32(height); // Height, positive: rows bottom-up
    out.U16(Planes); // Planes
    out.U16(BitsPerPixel); // Bits per pixel
    out.U32(NoCompression); // Compression
    out.U32(imageSize); // Image size
    out.U32(0); // Horizontal resolution
    out.U32(0); // Vertical resolution
    out.U32(0); // Colours used
    out.U32(0); // Important colours
}

// Rows per part of the conversion split over the workers: few, so that workers still waking up
// find parts left.
constexpr std::size_t RowsPerPart = 8;

// One row of pixels as blue-green-red bytes, then its fill bytes up to the row's end.
void WriteRow(const TColor* source, std::size_t width, std::uint8_t* target, std::uint8_t* rowEnd)
{
    for (std::size_t x = 0; x < width; ++x, target += BytesPerPixel) {
        const TColor pixel = source[x];
        target[0] = BlueOf(pixel);
        target[1] = GreenOf(pixel);
        target[2] = RedOf(pixel);
    }
    std::fill(target, rowEnd, std::uint8_t{0});
}

// The file's rows run bottom-up; they are converted on the workers. The sizes are the part's own
// copies, and each pixel is read once: the byte writes might otherwise alias them, and have them
// read again at every byte.
void WriteRows(const TBitmap& bitmap, std::uint8_t* rows, std::size_t rowSize)
{
    const auto width = static_cast<std::size_t>(bitmap.Width());
    const int height = bitmap.Height();
    TWorkers::ParallelFor(static_cast<std::size_t>(height), RowsPerPart,
        [&bitmap, rows, rowSize, width, height](std::size_t first, std::size_t last) {
            for (std::size_t row = first; row < last; ++row) {
                std::uint8_t* target = rows + row * rowSize;
                WriteRow(bitmap.ScanLine(height - 1 - static_cast<int>(row)), width, target, target + rowSize);
            }
        });
}

} // namespace

TBmpFile EncodeBmp(const TBitmap& bitmap)
{
    const auto width = static_cast<std::size_t>(bitmap.Width());
    const auto height = static_cast<std::size_t>(bitmap.Height());
    const std::size_t rowSize = RowSize(width);
    // The size fields are 32 bits wide: a picture beyond them cannot be held in one file.
    constexpr std::size_t MaxImageSize = std::numeric_limits<std::uint32_t>::max() - PixelRowsOffset;
    if (height != 0 && rowSize > MaxImageSize / height)
        throw EStreamError();
    const std::size_t imageSize = rowSize * height;

    TBmpFile file = AllocateFile(PixelRowsOffset + imageSize);
    TFieldWriter out(file.data());
    WriteHeaders(out, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
        static_cast<std::uint32_t>(imageSize));
    WriteRows(bitmap, file.data() + PixelRowsOffset, rowSize);
    return file;
}
