#pragma once
// The entry of the module whose job fails in its parts on the workers (PartFailureModule.cpp).

#include <cstddef>

// What the parts on the workers raise: the program's own failures and the standard library's.
enum class TPartFailureKind { ProgramsOutOfMemory, StandardOutOfMemory, FileError };

// How the job's caller in the module caught it.
enum class TPartFailureCaught { Nothing, AsRaised, AsOther };

// Runs the job; the message of what was caught, as the user would see it, goes to text.
extern "C" [[gnu::visibility("default")]] TPartFailureCaught ZarelPartFailure(TPartFailureKind kind, char* text,
                                                                           std::size_t size) noexcept;

inline constexpr const char* PartFailureName = "ZarelPartFailure";
using TPartFailure = TPartFailureCaught(TPartFailureKind kind, char* text, std::size_t size) noexcept;
