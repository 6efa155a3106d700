#ifndef COMMON_PLATFORM_MEMORY_H
#define COMMON_PLATFORM_MEMORY_H

// Platform: memory taken from the system in pages, for a heap of our own.
// Where the system can back memory with large pages (Linux's transparent
// huge pages) it is asked to: a heap that fills hundreds of megabytes then
// takes one page fault per 2 MB instead of one per 4 KB.

#include <cstddef>

namespace Platform {

// Reserves size bytes of address space that nothing can use yet (no memory
// is charged for it). NULL when the address space cannot be had, for
// instance under an address-space limit.
void *ReservePages(size_t size);

// Makes size bytes of a reservation, from address on, readable and writable
// and filled with zeros (the memory is charged from here on). address and
// size are multiples of the page size. False when the memory cannot be had.
bool CommitPages(void *address, size_t size);

// New readable and writable memory of size bytes, filled with zeros and
// aligned to the page size; NULL when it cannot be had. Released with
// ReleasePages, never with anything else.
void *AllocatePages(size_t size);

// Gives back memory from AllocatePages (address and size as there), or a
// whole reservation from ReservePages.
void ReleasePages(void *address, size_t size);

} // namespace Platform

#endif // COMMON_PLATFORM_MEMORY_H
