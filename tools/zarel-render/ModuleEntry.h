#pragma once
// zarel-render's drawing module: a shared object of its own, loaded when a run needs the libraries
// it links, from the folder the build puts it in.

#include <string>

// The function the module at the path offers under the name, loading the module for good (its
// code runs until the program ends); nullptr, with the loader's reason, when it cannot be had.
void* ModuleEntry(const std::string& path, const char* name, std::string& reason);

// The running program's folder, with its closing slash; empty when the system does not tell it.
std::string ProgramFolder();
