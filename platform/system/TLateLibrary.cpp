/*
 * Wraps dlopen and dlsym, keeping a failed load as a null handle until a caller asks.
 */
#include "TLateLibrary.h"

#include "Errors.h"

#include <string>

#include <dlfcn.h>

TLateLibrary::TLateLibrary(const char* name)
    : LibraryName(name), Handle(dlopen(name, RTLD_NOW | RTLD_LOCAL))
{
}

void* TLateLibrary::Symbol(const char* name) const
{
    // With glibc a null handle means RTLD_DEFAULT, so dlsym would search the whole program
    // instead.
    return Handle == nullptr ? nullptr : dlsym(Handle, name);
}

void RaiseLibraryNotLoaded(std::string_view made, const char* library)
{
    throw EEncodeError(std::string(made) + " could not be made: " + library + " cannot be loaded");
}
