#pragma once
// Writing files without ever destroying the previous one (TReplacingFile tells the rules).

#include "TByteSink.h"
#include "TReplacingFile.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// Every file the program writes goes this way: a writer fills the replacing file as a byte sink,
// and the file is put in place only once the writer is done.

// Lets produce write the content into a file opened beforehand (so that one which may not be
// replaced stops a run before any work), and puts it in place. After any failure the old file
// is as it was and no temporary file remains.
void WriteFileReplacing(TReplacingFile& file, const std::function<void(TByteSink&)>& produce);
// Opens the file, lets produce write the content into it, and puts it in place. Raises what
// TReplacingFile raises, and whatever produce raises; after any failure the old file is as it
// was and no temporary file remains.
void WriteFileReplacing(const std::string& fileName, const std::function<void(TByteSink&)>& produce);
// The same with the whole content at hand.
void WriteFileReplacing(const std::string& fileName, std::span<const std::uint8_t> bytes);
