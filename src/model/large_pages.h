// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace kpxml {

// An import fills tens of megabytes of fresh memory at once: the workbook's bytes, the cells, the
// list's slots and texts. The first touch of each 4 KB page of it is a page fault, and on a virtual
// machine a fault is dear: it was a quarter of a large import's time. Memory handed out here lies
// on 2 MB boundaries and asks the system for 2 MB pages, one fault where there were 512. Where the
// system has no such pages (or no way to ask), it is ordinary memory.

// The size of a large page.
inline constexpr std::size_t LargePageBytes = std::size_t(2) * 1024 * 1024;
// The least a buffer must span to be given large pages: from a quarter of one, the time of the
// faults saved outweighs the memory of the rest of the page.
inline constexpr std::size_t LargeBlockBytes = LargePageBytes / 4;

// Asks for large pages for the whole large pages inside [data, data + bytes). Touch the memory
// only after asking: pages already touched stay small. Does nothing where there are none.
void adviseLargePages(void *data, std::size_t bytes) noexcept;

// Memory on a large-page boundary with large pages asked for, rounded up to whole large pages
// where the system has them; give it back with freeLarge and the same size. Throws std::bad_alloc.
void *allocateLarge(std::size_t bytes);
void freeLarge(void *data, std::size_t bytes) noexcept;

// For the vectors that hold an import's cells and texts: a block of a large page or more is
// allocated as allocateLarge does; smaller ones as usual, so a small import costs nothing more.
template<typename T>
class LargePageAllocator
{
public:
    using value_type = T;

    LargePageAllocator() noexcept = default;
    template<typename U>
    LargePageAllocator(const LargePageAllocator<U> &) noexcept
    {
    }

    T *allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= LargeBlockBytes)
            return static_cast<T *>(allocateLarge(bytes));
        return static_cast<T *>(::operator new(bytes, std::align_val_t(alignof(T))));
    }

    void deallocate(T *p, std::size_t n) noexcept
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= LargeBlockBytes)
            freeLarge(p, bytes);
        else
            ::operator delete(p, std::align_val_t(alignof(T)));
    }

    template<typename U>
    bool operator==(const LargePageAllocator<U> &) const noexcept
    {
        return true;
    }
};

template<typename T>
using LargeVector = std::vector<T, LargePageAllocator<T>>;

} // namespace kpxml
