#pragma once
// An allocator whose vectors leave new elements unset when they grow (a plain `new T`, no value),
// for large blocks that are written over whole right after: the pages are then touched once, by
// the writing, not first by zeroing. Anything else is built as std::allocator builds it.

#include <memory>
#include <new>

template <typename T>
struct TUnsetAllocator : std::allocator<T> {
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
};
