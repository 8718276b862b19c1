#pragma once
// Encodes a picture as a PNG file with exactly its pixels. A picture of black and white alone
// becomes a one-bit grey image, one of at most 256 colours a palette image of the fewest bits
// that hold them, anything else 8-bit RGB. The file states 96 pixels per inch.

class TBitmap;
class TByteSink;

// Writes the file's bytes into the sink as they are made. Raises EEncodeError for a picture of
// zero width or height, which PNG cannot hold, EOutOfMemory when the encoder's own memory
// cannot be had, and whatever the sink raises.
void EncodePng(const TBitmap& bitmap, TByteSink& out);
