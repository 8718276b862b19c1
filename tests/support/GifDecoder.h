#pragma once
// Reads an animated GIF back for the tests through giflib's own reader, independently of the
// encoder: the canvas, the global colour table, the looping note, and every frame with its
// rectangle, time, disposal and the whole picture as shown once it is drawn.

#include "platform/graphics/TColor.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

struct TGifFrame {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int DelayCs = 0;
    int Disposal = 0;
    bool HasLocalTable = false;
    std::vector<TColor> Shown; // the canvas after this frame, rows top to bottom
};

struct TGifAnimation {
    int Width = 0;
    int Height = 0;
    std::vector<TColor> Table; // the global colour table
    std::optional<int> LoopCount; // from the NETSCAPE2.0 block
    std::vector<TGifFrame> Frames;
};

// nullopt when giflib does not accept the bytes as a GIF file.
inline std::optional<TGifAnimation> DecodeGif(const std::vector<std::uint8_t>& bytes)
{
    struct TSource {
        const std::vector<std::uint8_t>* Bytes;
        std::size_t At;
    } source{&bytes, 0};
    auto read = [](GifFileType* gif, GifByteType* to, int length) -> int {
        auto* s = static_cast<TSource*>(gif->UserData);
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), s->Bytes->size() - s->At);
        std::memcpy(to, s->Bytes->data() + s->At, n);
        s->At += n;
        return static_cast<int>(n);
    };
    int error = 0;
    GifFileType* gif = DGifOpen(&source, read, &error);
    if (!gif)
        return std::nullopt;
    if (DGifSlurp(gif) != GIF_OK || !gif->SColorMap) {
        DGifCloseFile(gif, &error);
        return std::nullopt;
    }
    TGifAnimation animation;
    animation.Width = gif->SWidth;
    animation.Height = gif->SHeight;
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
        const GifColorType c = gif->SColorMap->Colors[i];
        animation.Table.push_back(RGBColor(c.Red, c.Green, c.Blue));
    }
    std::vector<TColor> canvas(static_cast<std::size_t>(gif->SWidth) * gif->SHeight, animation.Table.at(gif->SBackGroundColor));
    for (int f = 0; f < gif->ImageCount; ++f) {
        const SavedImage& image = gif->SavedImages[f];
        for (int b = 0; b + 1 < image.ExtensionBlockCount; ++b) {
            const ExtensionBlock& block = image.ExtensionBlocks[b];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
                && std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0") {
                const ExtensionBlock& data = image.ExtensionBlocks[b + 1];
                if (data.ByteCount == 3 && data.Bytes[0] == 1)
                    animation.LoopCount = data.Bytes[1] | (data.Bytes[2] << 8);
            }
        }
        TGifFrame frame;
        const GifImageDesc& d = image.ImageDesc;
        frame.Left = d.Left;
        frame.Top = d.Top;
        frame.Width = d.Width;
        frame.Height = d.Height;
        frame.HasLocalTable = d.ColorMap != nullptr;
        GraphicsControlBlock control{};
        if (DGifSavedExtensionToGCB(gif, f, &control) == GIF_OK) {
            frame.DelayCs = control.DelayTime;
            frame.Disposal = control.DisposalMode;
        }
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
                canvas.at(static_cast<std::size_t>(d.Top + y) * gif->SWidth + d.Left + x) = animation.Table.at(index);
            }
        }
        frame.Shown = canvas;
        animation.Frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    return animation;
}
