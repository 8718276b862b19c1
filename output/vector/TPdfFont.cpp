#include "TPdfFont.h"

#include "FontSubset.h"
#include "TDeflater.h"
#include "TPdfDocument.h"

#include <array>
#include <cstdint>
#include <set>
#include <string_view>

namespace {

// Font metrics in a PDF are in thousandths of the em, cut toward zero as Cairo wrote them.
constexpr double PdfUnitsPerEm = 1000;
// Readers take at most this many entries in one block of a character map.
constexpr std::size_t MaxCMapEntries = 100;
constexpr char HexDigits[] = "0123456789ABCDEF";
// A font descriptor's flags: every glyph equally wide; only Latin characters (nonsymbolic).
constexpr int FixedPitchFlag = 1 << 0;
constexpr int NonsymbolicFlag = 1 << 5;
// What the descriptor says of stems, which readers use only to stand in for a missing font.
constexpr int StemWidth = 80;
constexpr int SubsetTagLength = 6;

int PdfUnits(int designUnits, int unitsPerEm)
{
    return static_cast<int>(designUnits * (1.0 / unitsPerEm) * PdfUnitsPerEm);
}

void Hex(std::string& out, std::uint32_t value, int digits)
{
    for (int d = digits - 1; d >= 0; --d)
        out += HexDigits[(value >> (4 * d)) & 15];
}

// The character as UTF-16, big-endian, in hexadecimal.
std::string Utf16(char32_t character)
{
    std::string hex;
    if (character < 0x10000) {
        Hex(hex, character, 4);
        return hex;
    }
    const char32_t offset = character - 0x10000;
    Hex(hex, 0xD800 + (offset >> 10), 4);
    Hex(hex, 0xDC00 + (offset & 0x3FF), 4);
    return hex;
}

// A name in PDF's syntax: characters other than plain printable ones as #XX.
std::string PdfName(std::string_view name)
{
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte >= 127 || std::string_view("#()<>[]{}/%").find(c) != std::string_view::npos) {
            out += '#';
            Hex(out, byte, 2);
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

TPdfFont::TPdfFont(const TVectorFont& font, std::string name) : Font(font), ResourceName(std::move(name)) {}

void TPdfFont::Use(const TVectorGlyph& glyph)
{
    if (glyph.Index < Seen.size() && Seen[glyph.Index])
        return;
    if (glyph.Index >= Seen.size())
        Seen.resize(glyph.Index + 1);
    Seen[glyph.Index] = true;
    Used.emplace(glyph.Index, TUse{glyph.Character, static_cast<int>(glyph.EmAdvance * PdfUnitsPerEm)});
}

void TPdfFont::Show(const std::vector<TVectorGlyph>& glyphs, std::string& content)
{
    content += '(';
    for (const TVectorGlyph& glyph : glyphs) {
        Use(glyph);
        for (const auto byte : {static_cast<char>(glyph.Index >> 8), static_cast<char>(glyph.Index & 0xFF)}) {
            if (byte == '(' || byte == ')' || byte == '\\')
                content += '\\';
            // A bare carriage return would be read as a line end.
            if (byte == '\r')
                content += "\\r";
            else
                content += byte;
        }
    }
    content += ')';
}

// A subset's name starts with six capitals of its own, so that subsets of one font differ.
std::string TPdfFont::BaseFontName() const
{
    std::uint32_t hash = 2166136261u; // FNV-1a over the glyphs kept
    for (const auto& [index, use] : Used)
        for (int shift = 0; shift < 32; shift += 8)
            hash = (hash ^ ((index >> shift) & 0xFF)) * 16777619u;
    std::string name;
    for (int k = 0; k < SubsetTagLength; ++k, hash /= 26)
        name += static_cast<char>('A' + hash % 26);
    const std::string& postScript = Font.Facts().PostScriptName;
    return name + "+" + PdfName(postScript.empty() ? ResourceName : postScript);
}

// The widths of the glyphs used, in runs of consecutive indices.
std::string TPdfFont::Widths() const
{
    std::string widths = "[";
    std::int64_t next = -1;
    for (const auto& [index, use] : Used) {
        if (index != next)
            widths += (next < 0 ? " " : " ] ") + std::to_string(index) + " [";
        widths += " " + std::to_string(use.Width);
        next = static_cast<std::int64_t>(index) + 1;
    }
    return widths + (next < 0 ? " ]" : " ] ]");
}

std::string TPdfFont::ToUnicode() const
{
    std::string map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::size_t left = Used.size();
    for (auto use = Used.begin(); use != Used.end();) {
        const std::size_t block = std::min(left, MaxCMapEntries);
        map += std::to_string(block) + " beginbfchar\n";
        for (std::size_t k = 0; k < block; ++k, ++use) {
            map += "<";
            Hex(map, use->first, 4);
            map += "> <" + Utf16(use->second.Character) + ">\n";
        }
        map += "endbfchar\n";
        left -= block;
    }
    return map + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

TPdfFont::TDescriptor TPdfFont::WriteDescriptor(TPdfDocument& document, TDeflater& deflater, const std::string& baseFont) const
{
    std::set<std::uint32_t> glyphs;
    for (const auto& [index, use] : Used)
        glyphs.insert(index);
    const TFontSubset subset = SubsetFontFile(Font.File(), glyphs);
    const bool cff = subset.Outlines == TFontSubset::TOutlines::Cff;
    const int file = document.NewObject();
    const std::string entries = "/Filter /FlateDecode " + (cff ? std::string("/Subtype /OpenType")
                                                                 : "/Length1 " + std::to_string(subset.Bytes.size()));
    document.StreamObject(file, entries, deflater.Compress(subset.Bytes));

    const TVectorFontFacts& facts = Font.Facts();
    const auto units = [&](int designUnits) { return std::to_string(PdfUnits(designUnits, facts.UnitsPerEm)); };
    const int descriptor = document.NewObject();
    document.BeginObject(descriptor);
    document.Text << "<< /Type /FontDescriptor /FontName /" << baseFont;
    document.Text << " /Flags " << ((facts.FixedPitch ? FixedPitchFlag : 0) | NonsymbolicFlag) << " /FontBBox [ "
                  << units(facts.XMin) << " " << units(facts.YMin) << " " << units(facts.XMax) << " " << units(facts.YMax)
                  << " ] /ItalicAngle 0 /Ascent " << units(facts.Ascender) << " /Descent " << units(facts.Descender)
                  << " /CapHeight " << units(facts.YMax) << " /StemV " << StemWidth << " /"
                  << (cff ? "FontFile3 " : "FontFile2 ") << file << " 0 R >>";
    document.EndObject();
    return {descriptor, cff};
}

int TPdfFont::Write(TPdfDocument& document, TDeflater& deflater) const
{
    const std::string baseFont = BaseFontName();
    const TDescriptor descriptor = WriteDescriptor(document, deflater, baseFont);
    const std::string map = ToUnicode();
    const int toUnicode = document.NewObject();
    document.StreamObject(toUnicode, "/Filter /FlateDecode",
                          deflater.Compress(std::span(reinterpret_cast<const std::uint8_t*>(map.data()), map.size())));
    const int descendant = document.NewObject();
    document.BeginObject(descendant);
    // Glyphs of CFF outlines are named by their index as they are; TrueType ones need telling.
    document.Text << "<< /Type /Font /Subtype /" << (descriptor.Cff ? "CIDFontType0" : "CIDFontType2") << " /BaseFont /"
                  << baseFont << " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
                  << descriptor.Object << " 0 R" << (descriptor.Cff ? "" : " /CIDToGIDMap /Identity") << " /W " << Widths()
                  << " >>";
    document.EndObject();
    const int font = document.NewObject();
    document.BeginObject(font);
    document.Text << "<< /Type /Font /Subtype /Type0 /BaseFont /" << baseFont << " /Encoding /Identity-H /DescendantFonts [ "
                  << descendant << " 0 R ] /ToUnicode " << toUnicode << " 0 R >>";
    document.EndObject();
    return font;
}
