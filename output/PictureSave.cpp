#include "PictureSave.h"

#include "model/TZarel.h"
#include "output/PictureName.h"
#include "output/raster/BmpEncoder.h"
#include "output/raster/PngEncoder.h"
#include "output/vector/VectorPicture.h"
#include "platform/files/WriteFileReplacing.h"
#include "platform/graphics/TBitmap.h"

std::string PictureFileName(const TZarel& model, TPictureFormat format)
{
    return PictureFileName(model.N(), model.LastStep(), format);
}

void EncodePicture(const TZarel& model, TPictureFormat format, TByteSink& out)
{
    RequireFormatInBuild(format);
    switch (format) {
    case TPictureFormat::Bmp: out.Write(EncodeBmp(model.Bitmap())); return;
    case TPictureFormat::Png: EncodePng(model.Bitmap(), out); return;
    case TPictureFormat::Svg: EncodeVectorPicture(model, TVectorFormat::Svg, out); return;
    case TPictureFormat::Pdf: EncodeVectorPicture(model, TVectorFormat::Pdf, out); return;
    }
}

void SavePictureAs(const TZarel& model, const std::string& path, TPictureFormat format)
{
    // The file is opened first, so that one which may not be replaced is refused before any
    // encoding work is spent; a format this build lacks is refused before that.
    RequireFormatInBuild(format);
    if (format == TPictureFormat::Pdf)
        LoadPdfCompressor();
    WriteFileReplacing(path, [&model, format](TByteSink& out) { EncodePicture(model, format, out); });
}

void SavePicture(const TZarel& model)
{
    SavePictureAs(model, PictureFileName(model), TPictureFormat::Bmp);
}
