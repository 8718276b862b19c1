#pragma once
// The model's picture as a file: the one way every picture leaves the program, an encoder
// filling a byte sink that the safe replacing write puts in place.

#include "output/PictureFormat.h"

#include <string>

class TByteSink;
class TZarel;

// The file name for the model's dimension and last step, with the format's extension.
std::string PictureFileName(const TZarel& model, TPictureFormat format = TPictureFormat::Bmp);

// The picture file's bytes in that format, into the sink as they are made. A format this build
// lacks raises ENotInBuild.
void EncodePicture(const TZarel& model, TPictureFormat format, TByteSink& out);

// Writes the picture in that format to the path, replacing any file there only once the new one
// is complete; failures name the path as given. A format this build lacks raises ENotInBuild
// before the file is touched.
void SavePictureAs(const TZarel& model, const std::string& path, TPictureFormat format);

// "Pic": the picture as BMP under PictureFileName in the current folder. Reads the model and
// changes nothing in it, whether it succeeds or fails.
void SavePicture(const TZarel& model);
