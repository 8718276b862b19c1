/*
 * Cuts a font file down to the glyphs asked for and returns the result as bytes in memory.
 * HarfBuzz is reached through a table of function pointers, filled when the first cut asks for it
 * and used by the later ones. A cut goes from file to blob to face, through a subset input holding
 * the wanted glyphs, to a second face whose blob is copied out. These are counted C references
 * with no wrapper, so each way out has to release what is held at that point.
 */
#include "FontSubset.h"

#include "platform/system/Errors.h"
#include "platform/system/TLateLibrary.h"

#include <hb-subset.h>

#include <string>

namespace {

// The library's name as the system's loader finds it.
constexpr const char* HarfBuzzSubsetLibrary = "libharfbuzz-subset.so.0";

// The functions of HarfBuzz this file calls, found in the library once it is loaded.
struct THarfBuzz {
    // decltype reads the type from the header without using the function, so these members add no
    // link dependency on the library.
    decltype(&hb_blob_create_from_file_or_fail) BlobFromFile = nullptr;
    decltype(&hb_blob_destroy) BlobDestroy = nullptr;
    decltype(&hb_blob_get_data) BlobData = nullptr;
    decltype(&hb_face_create) FaceCreate = nullptr;
    decltype(&hb_face_destroy) FaceDestroy = nullptr;
    decltype(&hb_face_reference_blob) FaceBlob = nullptr;
    decltype(&hb_face_reference_table) FaceTable = nullptr;
    decltype(&hb_set_add) SetAdd = nullptr;
    decltype(&hb_subset_input_create_or_fail) InputCreate = nullptr;
    decltype(&hb_subset_input_destroy) InputDestroy = nullptr;
    decltype(&hb_subset_input_glyph_set) InputGlyphs = nullptr;
    decltype(&hb_subset_input_set_flags) InputFlags = nullptr;
    decltype(&hb_subset_or_fail) Subset = nullptr;
};

// Loaded on first use and kept to the end of the process.
const THarfBuzz& HarfBuzz()
{
    return LateFunctionsOrRaise<THarfBuzz>(HarfBuzzSubsetLibrary, "The PDF picture",
        [](const TLateLibrary& library, THarfBuzz& hb) {
            // The chain stops at the first name not found, so true means that every pointer is
            // set.
            return library.Find("hb_blob_create_from_file_or_fail", hb.BlobFromFile)
                && library.Find("hb_blob_destroy", hb.BlobDestroy) && library.Find("hb_blob_get_data", hb.BlobData)
                && library.Find("hb_face_create", hb.FaceCreate) && library.Find("hb_face_destroy", hb.FaceDestroy)
                && library.Find("hb_face_reference_blob", hb.FaceBlob)
                && library.Find("hb_face_reference_table", hb.FaceTable) && library.Find("hb_set_add", hb.SetAdd)
                && library.Find("hb_subset_input_create_or_fail", hb.InputCreate)
                && library.Find("hb_subset_input_destroy", hb.InputDestroy)
                && library.Find("hb_subset_input_glyph_set", hb.InputGlyphs)
                && library.Find("hb_subset_input_set_flags", hb.InputFlags)
                && library.Find("hb_subset_or_fail", hb.Subset);
        });
}

// HarfBuzz answers a missing table with an empty blob, so a table of length zero counts as absent.
bool HasTable(const THarfBuzz& hb, hb_face_t* face, hb_tag_t tag)
{
    hb_blob_t* table = hb.FaceTable(face, tag);
    unsigned int length = 0;
    hb.BlobData(table, &length);
    hb.BlobDestroy(table);
    return length > 0;
}

} // namespace

TFontSubset SubsetFontFile(const TFontFile& file, const std::set<std::uint32_t>& glyphs)
{
    const THarfBuzz& hb = HarfBuzz();
    const std::string cannot = "The PDF picture could not be made: cannot embed font file " + file.Path;
    RequireFileDescriptor();
    hb_blob_t* blob = hb.BlobFromFile(file.Path.c_str());
    if (blob == nullptr)
        throw EEncodeError(cannot);
    hb_face_t* face = hb.FaceCreate(blob, static_cast<unsigned int>(file.Index));
    // The face keeps its own reference to the blob, so the file's data lives on until the face
    // goes.
    hb.BlobDestroy(blob);
    TFontSubset subset;
    const bool cff = HasTable(hb, face, HB_TAG('C', 'F', 'F', ' '));
    // A file that is no font ends here too: its face has no tables.
    if (!cff && !HasTable(hb, face, HB_TAG('g', 'l', 'y', 'f'))) {
        hb.FaceDestroy(face);
        throw EEncodeError(cannot);
    }
    subset.Outlines = cff ? TFontSubset::TOutlines::Cff : TFontSubset::TOutlines::TrueType;
    hb_subset_input_t* input = hb.InputCreate();
    if (input == nullptr) {
        hb.FaceDestroy(face);
        throw EOutOfMemory();
    }
    // The set belongs to the input and goes with it. For glyphs 5 and 9 it holds 0, 5 and 9, and 9
    // stays 9 in the cut font instead of becoming 2.
    hb_set_t* kept = hb.InputGlyphs(input);
    hb.SetAdd(kept, 0);
    for (const std::uint32_t glyph : glyphs)
        hb.SetAdd(kept, glyph);
    // The page names glyphs by their indices in the whole font, written before the cut is made.
    hb.InputFlags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
    hb_face_t* cut = hb.Subset(face, input);
    // Released before the result is tested, so failure and success share the same clean-up.
    hb.InputDestroy(input);
    hb.FaceDestroy(face);
    if (cut == nullptr)
        throw EEncodeError(cannot);
    hb_blob_t* bytes = hb.FaceBlob(cut);
    hb.FaceDestroy(cut);
    unsigned int length = 0;
    const char* data = hb.BlobData(bytes, &length);
    // The copy may run out of memory, and the blob must be released before the exception leaves.
    try {
        subset.Bytes.assign(reinterpret_cast<const std::uint8_t*>(data), reinterpret_cast<const std::uint8_t*>(data) + length);
    } catch (...) {
        hb.BlobDestroy(bytes);
        throw;
    }
    hb.BlobDestroy(bytes);
    if (subset.Bytes.empty())
        throw EEncodeError(cannot);
    return subset;
}
