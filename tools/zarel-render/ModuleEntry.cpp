#include "ModuleEntry.h"

#include <dlfcn.h>
#include <unistd.h>

void* ModuleEntry(const std::string& path, const char* name, std::string& reason)
{
    // The libraries it brings bind each function when first called: a run calls a small part of
    // what they offer. The module itself may ask for its own functions to be bound at once.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    void* entry = module ? dlsym(module, name) : nullptr;
    if (entry == nullptr) {
        const char* said = dlerror();
        reason = said ? said : path + ": " + name + " not found";
    }
    return entry;
}

namespace {

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('/') + 1);
}

} // namespace

std::string ProgramFolder()
{
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return "";
    path.resize(static_cast<std::size_t>(length));
    return FolderOf(path);
}

std::string ModuleFolder(const void* address)
{
    Dl_info info {};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return "";
    return FolderOf(info.dli_fname);
}
