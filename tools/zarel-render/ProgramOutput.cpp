/*
 * Flushes right after writing, so errors held back by buffering are reported.
 */
#include "ProgramOutput.h"

bool WriteAll(std::FILE* stream, std::string_view text)
{
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    return std::fflush(stream) == 0 && written;
}
