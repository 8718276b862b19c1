#include "PictureFile.h"

#include "BmpEncoder.h"

void WriteFileReplacing(const std::string& fileName, const std::function<void(TByteSink&)>& produce)
{
    TReplacingFile file(fileName);
    produce(file);
    file.Commit();
}

void WriteFileReplacing(const std::string& fileName, std::span<const std::uint8_t> bytes)
{
    WriteFileReplacing(fileName, [bytes](TByteSink& out) { out.Write(bytes); });
}

void SaveBitmapToFile(const TBitmap& bitmap, const std::string& fileName)
{
    // A file that may not be replaced is refused before the picture's memory is spent.
    WriteFileReplacing(fileName, [&bitmap](TByteSink& out) { out.Write(EncodeBmp(bitmap)); });
}
