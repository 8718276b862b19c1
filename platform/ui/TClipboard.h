#pragma once
// The system clipboard, for handing a picture to other programs: a slide program or a document
// pastes it as an image.

class TBitmap;

class TClipboard {
public:
    // Puts a copy of the bitmap's pixels on the clipboard, replacing what was there.
    void Assign(const TBitmap& bitmap);
};

// The one clipboard of the application.
TClipboard& Clipboard();
