/*
 * Forwards each request for a PDF surface to the entry of a separately loaded module, looked up
 * once and kept.
 */
#include "PdfModule.h"

#include "ModuleEntry.h"

#include "output/vector/PdfCanvasMaker.h"
#include "platform/graphics/Font/TFontLookup.h"
#include "platform/system/Errors.h"

#include <string>

namespace {

TPdfCanvasEntry* LoadEntry()
{
    // Loading takes a descriptor for a moment, as the PDF writer's fonts do next.
    RequireFileDescriptor();
    std::string reason;
    auto* entry = reinterpret_cast<TPdfCanvasEntry*>(
        ModuleEntry(ModuleFolder(reinterpret_cast<const void*>(&MakePdfCanvas)) + PdfModuleFile, PdfCanvasEntryName, reason));
    if (entry == nullptr)
        throw EEncodeError("Cannot load the PDF writer: " + reason);
    return entry;
}

} // namespace

std::unique_ptr<TVectorCanvas> MakePdfCanvas(double width, double height, TByteSink& out)
{
    // A load that throws leaves this uninitialised, so the next call tries again.
    static TPdfCanvasEntry* const entry = LoadEntry();
    // Takes up the ownership the entry released.
    return std::unique_ptr<TVectorCanvas>(entry(width, height, out));
}
