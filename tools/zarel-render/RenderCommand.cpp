#include "RenderCommand.h"

#include "TProgress.h"
#include "TRenderRun.h"

#include "platform/system/Errors.h"
#include "platform/system/PrintableText.h"

#include <iostream>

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

extern "C" int ZarelRenderCommand(const TRenderOptions& options) noexcept
{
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
