#pragma once
// A growable block of trivially copyable elements. It only holds memory: how many elements are
// in use is the owner's business, so a block grown for a step that then fails changes nothing.

#include "FigureAllocation.h"

#include <cstddef>
#include <type_traits>

template <typename T>
class TGrowArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved with realloc");

public:
    TGrowArray() = default;
    ~TGrowArray() { FreeFigureBlock(Items, Room * sizeof(T)); }
    TGrowArray(const TGrowArray&) = delete;
    TGrowArray& operator=(const TGrowArray&) = delete;

    T* Data() { return Items; }
    const T* Data() const { return Items; }
    T& operator[](std::size_t i) { return Items[i]; }
    const T& operator[](std::size_t i) const { return Items[i]; }
    std::size_t Capacity() const { return Room; }

    // New bytes that Reserve(count) will ask for.
    std::size_t BytesToReserve(std::size_t count) const
    {
        return count > Room ? (count - Room) * sizeof(T) : 0;
    }

    // Makes room for exactly count elements, keeping the ones held. Raises EOutOfMemory and
    // keeps everything as it was when the memory cannot be had.
    void Reserve(std::size_t count)
    {
        if (count <= Room)
            return;
        Items = static_cast<T*>(GrowFigureBlock(Items, Room * sizeof(T), count * sizeof(T)));
        Room = count;
    }

private:
    T* Items = nullptr;
    std::size_t Room = 0;
};
