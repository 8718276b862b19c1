#include "RendererModule.h"

#include "RenderCommand.h"

#include <dlfcn.h>
#include <unistd.h>

#include <iostream>
#include <string>

namespace {

// The running program's folder, where the module's path starts; empty when the system does not
// tell it.
std::string ProgramFolder()
{
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return "";
    path.resize(static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace

int RunInRendererModule(const TRenderOptions& options)
{
    // ZAREL_RENDER_MODULE: the module's path from the program's folder, the same in the build
    // folder and where the programs are installed.
    const std::string path = ProgramFolder() + ZAREL_RENDER_MODULE;
    // Loaded for good: its code runs until the program ends.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto* command = module ? reinterpret_cast<TRenderCommand*>(dlsym(module, RenderCommandName)) : nullptr;
    if (command == nullptr) {
        const char* reason = dlerror();
        std::cerr << "zarel-render: cannot load its drawing module: " << (reason ? reason : path.c_str()) << "\n";
        return 1;
    }
    return command(options);
}
