#pragma once
// Relaxed atomic access to plain memory that the parts of one operation share: what
// std::atomic_ref gives, and where the standard library has none yet (libc++ before 19, the one
// the browser build uses among them), the compiler's own atomic built-ins, which do the same.

#include <atomic>
#include <type_traits>

template <class T>
T RelaxedLoad(const T& place)
{
    static_assert(std::is_integral_v<T>);
#if defined(__cpp_lib_atomic_ref)
    return std::atomic_ref<T>(const_cast<T&>(place)).load(std::memory_order_relaxed);
#else
    return __atomic_load_n(&place, __ATOMIC_RELAXED);
#endif
}

template <class T>
void RelaxedStore(T& place, T value)
{
    static_assert(std::is_integral_v<T>);
#if defined(__cpp_lib_atomic_ref)
    std::atomic_ref<T>(place).store(value, std::memory_order_relaxed);
#else
    __atomic_store_n(&place, value, __ATOMIC_RELAXED);
#endif
}

// Sets the bits and returns what the place held before.
template <class T>
T RelaxedFetchOr(T& place, T bits)
{
    static_assert(std::is_integral_v<T>);
#if defined(__cpp_lib_atomic_ref)
    return std::atomic_ref<T>(place).fetch_or(bits, std::memory_order_relaxed);
#else
    return __atomic_fetch_or(&place, bits, __ATOMIC_RELAXED);
#endif
}

// Puts desired in the place if it still holds expected, and says so; otherwise expected is given
// what the place holds. It may fail now and then with the two equal, as in a loop it may.
template <class T>
bool RelaxedCompareExchange(T& place, T& expected, T desired)
{
    static_assert(std::is_integral_v<T>);
#if defined(__cpp_lib_atomic_ref)
    return std::atomic_ref<T>(place).compare_exchange_weak(expected, desired, std::memory_order_relaxed);
#else
    return __atomic_compare_exchange_n(&place, &expected, desired, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED);
#endif
}
