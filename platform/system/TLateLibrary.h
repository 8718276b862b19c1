#pragma once
// A shared library loaded by the code that first needs it, not with the program: a run that never
// needs it never loads it. The system's loader finds it by its name; it stays loaded to the end of
// the process, as a library the program links would.

#include <optional>
#include <string_view>

class TLateLibrary {
public:
    // Loads the library, its functions bound at once; Loaded() says whether it could be.
    explicit TLateLibrary(const char* name);
    TLateLibrary(const TLateLibrary&) = delete;
    TLateLibrary& operator=(const TLateLibrary&) = delete;

    bool Loaded() const { return Handle != nullptr; }
    const char* Name() const { return LibraryName; }

    // Points the function at the library's function of that name; false when the library or
    // the function is missing.
    template <typename TFunction>
    bool Find(const char* name, TFunction& function) const
    {
        function = reinterpret_cast<TFunction>(Symbol(name));
        return function != nullptr;
    }

private:
    void* Symbol(const char* name) const;

    const char* LibraryName;
    void* Handle = nullptr;
};

// Raises EEncodeError for what could not be made without the library: "The animation could not be
// made: libgif.so.7 cannot be loaded".
[[noreturn]] void RaiseLibraryNotLoaded(std::string_view made, const char* library);

// The table of the library's functions that fill sets (with TLateLibrary::Find, returning whether
// it found them all), made on first use and kept to the end of the process; nullptr when the
// library or one of the functions is missing. Each table type is loaded once.
template <typename TTable, typename TFill>
const TTable* LateFunctions(const char* library, TFill fill)
{
    static const std::optional<TTable> loaded = [&]() -> std::optional<TTable> {
        const TLateLibrary found(library); // never closed: the functions it gave stay valid
        TTable table;
        if (!fill(found, table))
            return std::nullopt;
        return table;
    }();
    return loaded ? &*loaded : nullptr;
}

// The table LateFunctions gives, or the error above for what is made where it gives none.
template <typename TTable, typename TFill>
const TTable& LateFunctionsOrRaise(const char* library, std::string_view made, TFill fill)
{
    const TTable* table = LateFunctions<TTable>(library, fill);
    if (table == nullptr)
        RaiseLibraryNotLoaded(made, library);
    return *table;
}
