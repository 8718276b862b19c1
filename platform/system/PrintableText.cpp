#include "PrintableText.h"

#include <cstddef>
#include <cstdio>

namespace {

constexpr unsigned char FirstC1 = 0x80;
constexpr unsigned char LastC1 = 0x9f;
constexpr unsigned char Delete = 0x7f;

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xc0) == 0x80;
}

// The bytes of a UTF-8 character that starts with this byte; 0 when none does.
std::size_t LengthFromLead(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    return 0;
}

// The bytes of the UTF-8 character that starts here, or 0 for a byte that starts none.
std::size_t SequenceLength(std::string_view text, std::size_t at)
{
    const std::size_t length = LengthFromLead(static_cast<unsigned char>(text[at]));
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[at + i])))
            return 0;
    return length;
}

// Whether the character (or the stray byte, where length is 0) at this place is a control: in
// UTF-8 the C1 controls are two bytes, C2 80 to C2 9F; a stray byte from 80 to 9F is one on a
// terminal of 8-bit characters.
bool IsControl(std::string_view text, std::size_t at, std::size_t length)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 1)
        return lead < 0x20 || lead == Delete;
    if (length == 0)
        return lead <= LastC1;
    if (length == 2 && lead == 0xc2) {
        const auto second = static_cast<unsigned char>(text[at + 1]);
        return second >= FirstC1 && second <= LastC1;
    }
    return false;
}

bool HasControl(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        if (IsControl(text, at, length))
            return true;
        at += length == 0 ? 1 : length;
    }
    return false;
}

std::string HexEscape(unsigned char byte)
{
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
    return escape;
}

std::string ShellQuoted(std::string_view text)
{
    std::string quoted = "$'";
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = SequenceLength(text, at);
        const std::size_t taken = length == 0 ? 1 : length;
        const char c = text[at];
        if (c == '\n')
            quoted += "\\n";
        else if (c == '\t')
            quoted += "\\t";
        else if (c == '\\' || c == '\'')
            quoted += std::string("\\") + c;
        else if (IsControl(text, at, length))
            for (std::size_t i = 0; i < taken; ++i)
                quoted += HexEscape(static_cast<unsigned char>(text[at + i]));
        else
            quoted += text.substr(at, taken);
        at += taken;
    }
    return quoted + "'";
}

} // namespace

std::string PrintableText(std::string_view text)
{
    return HasControl(text) ? ShellQuoted(text) : std::string(text);
}

std::string QuotedText(std::string_view text)
{
    return HasControl(text) ? ShellQuoted(text) : "\"" + std::string(text) + "\"";
}
