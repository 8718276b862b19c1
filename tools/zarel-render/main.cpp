// zarel-render: draws the hypercube construction without a window and saves the pictures.

#include "ProcessEnd.h"
#include "ProgramOutput.h"
#include "RendererModule.h"
#include "TRenderOptions.h"

#include "ZarelVersion.h"

#include <csignal>
#include <cstdio>
#include <string>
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
        WriteAll(stderr, "zarel-render: " + std::string(e.what()) + "\n" + RenderUsage);
        return 2;
    }
    if (options.Help) {
        if (!WriteAll(stdout, RenderUsage)) {
            WriteAll(stderr, "zarel-render: cannot write the usage.\n");
            return 1;
        }
        return 0;
    }
    if (options.Version) {
        if (!WriteAll(stdout, "zarel-render " + std::string(ZarelVersion) + "\n")) {
            WriteAll(stderr, "zarel-render: cannot write the version.\n");
            return 1;
        }
        return 0;
    }
    return EndAfterDrawing(RunInRendererModule(options));
}
