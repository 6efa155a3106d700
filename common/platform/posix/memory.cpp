/*
 * Gets memory from the system as whole mappings: reserve address space with no access, commit
 * parts of it for use, or allocate usable pages at once; each usable range is offered large pages.
 */
#include "common/platform/memory.h"

#include <sys/mman.h>

namespace Platform {

namespace {

// Asks for large pages where the system has them; a refusal changes
// nothing but speed.
void advise_large_pages(void *address, size_t size)
{
#ifdef MADV_HUGEPAGE
    madvise(address, size, MADV_HUGEPAGE);
#else
    (void)address;
    (void)size;
#endif
}

} // namespace

void *ReservePages(size_t size)
{
    // PROT_NONE with MAP_NORESERVE claims only address space; no page of it can be touched until
    // CommitPages opens it.
    void *address = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return address == MAP_FAILED ? nullptr : address;
}

bool CommitPages(void *address, size_t size)
{
    if (mprotect(address, size, PROT_READ | PROT_WRITE) != 0)
        return false;
    advise_large_pages(address, size);
    return true;
}

void *AllocatePages(size_t size)
{
    void *address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return nullptr;
    advise_large_pages(address, size);
    return address;
}

void ReleasePages(void *address, size_t size)
{
    munmap(address, size);
}

} // namespace Platform
