// The tables' memory.
#include "engine/table.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// Gives zero-fill to nobody: the block comes back uninitialised, sized up to whole 2 MiB pages,
// and a failed allocation throws instead of returning null.
void* TableMemory(std::size_t bytes) {
    constexpr std::size_t kLargePage = std::size_t{2} << 20;
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* memory = std::aligned_alloc(kLargePage, rounded);
    if (!memory) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only a hint: if the kernel refuses it, the memory still works on ordinary pages.
    madvise(memory, rounded, MADV_HUGEPAGE);
#endif
    return memory;
}
