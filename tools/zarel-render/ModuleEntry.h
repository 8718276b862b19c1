#pragma once
// zarel-render's modules: shared objects of its own, loaded when a run needs the libraries they
// link, from the folder the build puts them in. The program and the drawing module each carry a
// C++ runtime of their own, the threads module uses the shared one oneTBB needs: an entry passes
// plain data and references to objects of the same build, and raises nothing.

#include <string>

// The function the module at the path offers under the name, loading the module for good (its
// code runs until the program ends); nullptr, with the loader's reason, when it cannot be had.
void* ModuleEntry(const std::string& path, const char* name, std::string& reason);

// The running program's folder, with its closing slash; empty when the system does not tell it.
std::string ProgramFolder();

// The folder of the loaded object holding the address, with its closing slash; empty when the
// loader does not tell it.
std::string ModuleFolder(const void* address);
