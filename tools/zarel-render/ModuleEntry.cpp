#include "ModuleEntry.h"

#include <dlfcn.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

} // namespace

void* ModuleEntry(const std::string& path, const char* name, std::string& reason)
{
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = module ? dlsym(module, name) : nullptr;
    if (entry == nullptr) {
        const char* said = dlerror();
        reason = said ? said : path + ": " + name + " not found";
    }
    return entry;
}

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
    // A module is named by the path it was loaded from.
    Dl_info info {};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return "";
    return FolderOf(info.dli_fname);
}
