#pragma once
// Whether the tests, and the programs they run, are built with the address sanitizer (GCC says
// so with a macro, Clang through __has_feature).

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool BuiltWithAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool BuiltWithAddressSanitizer = true;
#else
inline constexpr bool BuiltWithAddressSanitizer = false;
#endif
#else
inline constexpr bool BuiltWithAddressSanitizer = false;
#endif
