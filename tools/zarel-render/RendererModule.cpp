#include "RendererModule.h"

#include "ModuleEntry.h"
#include "ProgramOutput.h"
#include "RenderCommand.h"

#include <string>

int RunInRendererModule(const TRenderOptions& options)
{
    // ZAREL_RENDER_MODULE: the module's path from the program's folder, the same in the build
    // folder and where the programs are installed.
    std::string reason;
    auto* command = reinterpret_cast<TRenderCommand*>(
        ModuleEntry(ProgramFolder() + ZAREL_RENDER_MODULE, RenderCommandName, reason));
    if (command == nullptr) {
        WriteAll(stderr, "zarel-render: cannot load its drawing module: " + reason + "\n");
        return 1;
    }
    return command(options);
}
