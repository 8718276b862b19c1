/*
 * Hands out object numbers, notes the byte offset where each object begins, and turns those
 * offsets into the closing cross-reference table. A number is taken first, its object is written
 * once, and Finish comes last, since it reads every offset.
 */
#include "TPdfDocument.h"

#include <array>
#include <cassert>
#include <charconv>

namespace {

// The version this writer's features need: compressed streams and fonts of TrueType and CFF outlines.
constexpr std::string_view Header = "%PDF-1.7\n"
                                    // Bytes past 127 say at once that the file is binary.
                                    "%\xE2\xE3\xCF\xD3\n";
// A cross-reference entry is exactly this long: ten digits, space, five digits, space, type, EOL.
constexpr int OffsetDigits = 10;

} // namespace

TPdfDocument::TPdfDocument(TByteSink& out) : Counter(out), Text(Counter)
{
    Text << Header;
}

std::uint64_t TPdfDocument::Position()
{
    // The counter sees only bytes that have left the buffer; unflushed text would make the offset
    // too small.
    Text.Flush();
    return Counter.Count;
}

int TPdfDocument::NewObject()
{
    // Numbers start at 1, and zero can mean unwritten because the header precedes every object.
    Offsets.push_back(0);
    return static_cast<int>(Offsets.size());
}

void TPdfDocument::BeginObject(int object)
{
    assert(object >= 1 && static_cast<std::size_t>(object) <= Offsets.size() && Offsets[object - 1] == 0);
    Offsets[object - 1] = Position();
    Text << object << " 0 obj\n";
}

void TPdfDocument::EndObject()
{
    Text << "\nendobj\n";
}

void TPdfDocument::StreamObject(int object, std::string_view entries, std::span<const std::uint8_t> bytes)
{
    BeginObject(object);
    // Length leaves out the line break before endstream.
    Text << "<< /Length " << bytes.size() << " " << entries << " >>\nstream\n"
         << std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()) << "\nendstream";
    EndObject();
}

void TPdfDocument::Finish(int root, int info)
{
    // Taken before the table's first byte, where startxref must point.
    const std::uint64_t table = Position();
    // Object 0, the free list's head, adds one entry: three objects give "0 4".
    Text << "xref\n0 " << Offsets.size() + 1 << "\n0000000000 65535 f \n";
    for (const std::uint64_t offset : Offsets) {
        assert(offset != 0);
        std::array<char, OffsetDigits> digits;
        digits.fill('0');
        std::array<char, 24> plain;
        const auto end = std::to_chars(plain.begin(), plain.end(), offset).ptr;
        const auto length = static_cast<std::size_t>(end - plain.begin());
        // Right-aligned over the zeros: 1234 becomes 0000001234.
        std::copy(plain.begin(), end, digits.end() - static_cast<std::ptrdiff_t>(length));
        Text << std::string_view(digits.data(), digits.size()) << " 00000 n \n";
    }
    Text << "trailer\n<< /Size " << Offsets.size() + 1 << " /Root " << root << " 0 R /Info " << info
         << " 0 R >>\nstartxref\n" << static_cast<std::int64_t>(table) << "\n%%EOF\n";
    Text.Flush();
}
