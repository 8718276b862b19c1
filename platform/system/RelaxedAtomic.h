#pragma once
// Relaxed atomic access to plain memory that the workers of one operation may reach at once:
// well defined where two threads meet, and as cheap as a plain access. std::atomic_ref where the
// standard library has it; the compilers' own builtins where it does not yet (the WebAssembly
// build's).

#include <atomic>

namespace RelaxedAtomic {

template <typename T>
void Store(T& object, T value)
{
#if defined(__cpp_lib_atomic_ref)
    std::atomic_ref<T>(object).store(value, std::memory_order_relaxed);
#else
    __atomic_store_n(&object, value, __ATOMIC_RELAXED);
#endif
}

template <typename T>
T Load(T& object)
{
#if defined(__cpp_lib_atomic_ref)
    return std::atomic_ref<T>(object).load(std::memory_order_relaxed);
#else
    return __atomic_load_n(&object, __ATOMIC_RELAXED);
#endif
}

// Sets the bits and returns the value from before.
template <typename T>
T FetchOr(T& object, T bits)
{
#if defined(__cpp_lib_atomic_ref)
    return std::atomic_ref<T>(object).fetch_or(bits, std::memory_order_relaxed);
#else
    return __atomic_fetch_or(&object, bits, __ATOMIC_RELAXED);
#endif
}

} // namespace RelaxedAtomic
