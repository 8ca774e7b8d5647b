// Copyright (C) 2026 kpxml developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/large_pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kpxml {

void adviseLargePages(void *data, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + LargePageBytes - 1) & ~std::uintptr_t(LargePageBytes - 1);
    const std::uintptr_t end = (start + bytes) & ~std::uintptr_t(LargePageBytes - 1);
    // Only advice: a system without large pages (or with them switched off) refuses it, and the
    // memory works as before.
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void *allocateLarge(std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // The rest of the last large page would be small pages, each a fault of its own.
    if (bytes > std::size_t(-1) - LargePageBytes)
        throw std::bad_alloc();
    bytes = (bytes + LargePageBytes - 1) & ~(LargePageBytes - 1);
#endif
    void *p = ::operator new(bytes, std::align_val_t(LargePageBytes));
    adviseLargePages(p, bytes);
    return p;
}

void freeLarge(void *data, std::size_t) noexcept
{
    ::operator delete(data, std::align_val_t(LargePageBytes));
}

} // namespace kpxml
