/*
 * Runs a producer against a replacing file and commits once it has returned.
 */
#include "WriteFileReplacing.h"

void WriteFileReplacing(TReplacingFile& file, const std::function<void(TByteSink&)>& produce)
{
    produce(file);
    // Skipped when produce throws, so the old file keeps its name and content.
    file.Commit();
}

void WriteFileReplacing(const std::string& fileName, const std::function<void(TByteSink&)>& produce)
{
    TReplacingFile file(fileName);
    WriteFileReplacing(file, produce);
}

void WriteFileReplacing(const std::string& fileName, std::span<const std::uint8_t> bytes)
{
    WriteFileReplacing(fileName, [bytes](TByteSink& out) { out.Write(bytes); });
}
