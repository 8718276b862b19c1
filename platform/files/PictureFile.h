#pragma once
// Writing files without ever destroying the previous one (TReplacingFile tells the rules).

#include "TByteSink.h"
#include "TReplacingFile.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// Opens the file, lets produce write the content into it, and puts it in place. Raises what
// TReplacingFile raises, and whatever produce raises; after any failure the old file is as it
// was and no temporary file remains.
void WriteFileReplacing(const std::string& fileName, const std::function<void(TByteSink&)>& produce);
// The same with the whole content at hand.
void WriteFileReplacing(const std::string& fileName, std::span<const std::uint8_t> bytes);
