// zarel-render: draws the hypercube construction without a window and saves the pictures.

#include "ProcessEnd.h"
#include "RendererModule.h"
#include "TRenderOptions.h"

#include "ZarelVersion.h"

#include <csignal>
#include <iostream>
#include <vector>

int main(int argc, char** argv)
{
    // Past a file size limit a write then fails and is reported, instead of the kernel ending
    // the program without a word (standard output may be such a file too).
    std::signal(SIGXFSZ, SIG_IGN);
    TRenderOptions options;
    try {
        options = ParseRenderOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const EUsageError& e) {
        std::cerr << "zarel-render: " << e.what() << "\n" << RenderUsage;
        return 2;
    }
    if (options.Help) {
        if (!(std::cout << RenderUsage).flush()) {
            std::cerr << "zarel-render: cannot write the usage.\n";
            return 1;
        }
        return 0;
    }
    if (options.Version) {
        if (!(std::cout << "zarel-render " << ZarelVersion << "\n").flush()) {
            std::cerr << "zarel-render: cannot write the version.\n";
            return 1;
        }
        return 0;
    }
    return EndAfterDrawing(RunInRendererModule(options));
}
