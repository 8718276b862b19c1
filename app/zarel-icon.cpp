// Writes the program's icon as a PNG file, for installing beside the desktop entry.

#include "platform/ui/BitmapImage.h"
#include "TZarelIcon.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zarel-icon FILE.png\n");
        return 2;
    }
    if (!BitmapToImage(DrawZarelIcon(), ZarelIconClear).save(argv[1], "PNG")) {
        std::fprintf(stderr, "zarel-icon: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
