// zarel-render: draws the hypercube construction without a window and saves the pictures.

#include "TProgress.h"
#include "TRenderOptions.h"
#include "TRenderRun.h"

#include "platform/system/Errors.h"
#include "platform/system/PrintableText.h"

#include "ZarelVersion.h"

#include <csignal>
#include <iostream>
#include <vector>

namespace {

// The window's message, and for a file also the reason, the name printable on a terminal.
std::string RenderFailureMessage(std::exception_ptr failure)
{
    if (!failure)
        return FailureMessage(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const EFileError& e) {
        return e.WithReason(PrintableText(e.FileName()));
    } catch (...) {
        return FailureMessage(failure);
    }
}

} // namespace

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
    try {
        // The progress line is gone before a message is printed.
        TProgress progress(std::cerr);
        RunRender(options, std::cout, progress);
    } catch (...) {
        std::cout.flush();
        std::cerr << RenderFailureMessage(std::current_exception()) << ".\n";
        return 1;
    }
    // Scripts read the list of files written: losing it is a failure too.
    if (!std::cout.flush()) {
        std::cerr << "zarel-render: cannot write the list of files.\n";
        return 1;
    }
    return 0;
}
