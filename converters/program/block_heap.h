#ifndef CONVERTERS_PROGRAM_BLOCK_HEAP_H
#define CONVERTERS_PROGRAM_BLOCK_HEAP_H

// The programs' heap: their operator new and delete take every block from
// one BlockHeap (converters/program/new_delete.cpp). Reading an object
// database's XML, TinyXML makes two or more small blocks per element, some
// hundred bytes each, millions of them in a large file; what that costs is
// mostly fresh memory, page by page. Here small blocks come out of one
// reservation of address space that is committed in large steps, and the
// system is asked to back it with large pages where it can.
//
// Small blocks (up to kMaxSmall bytes) lie in runs of kRunSize bytes; each
// run holds blocks of one size, a multiple of 16 bytes, without headers. A
// freed small block is kept for the next block of its size. Larger blocks,
// and every block once the reservation is used up or could not be had (an
// address-space limit), carry a 16-byte header and come from the runtime's
// malloc, or from kMinPagesBlock bytes on from the system's pages, and go
// back there when freed. Memory of small blocks is never given back to the
// system: the programs do one conversion and end.
//
// Every block is aligned to 16 bytes. Safe to use from several threads (one
// lock, held for a few instructions). A BlockHeap made by a constant
// expression is ready before any constructor runs and stays usable after
// every destructor: the object itself has nothing to destroy.

#include <atomic>
#include <cstddef>
#include <cstdint>

class BlockHeap {
public:
    static constexpr size_t kGranule = 16;            // size step and alignment
    static constexpr size_t kMaxSmall = 1024;         // largest small block
    static constexpr size_t kRunSize = 64 * 1024;     // holds blocks of one size
    static constexpr size_t kCommitStep = 32 << 20;   // committed at once
    static constexpr size_t kMinPagesBlock = 1 << 20; // from here on, own pages

    // reserve: the address space that small blocks may take, reserved on the
    // first allocation; a multiple of kRunSize.
    explicit constexpr BlockHeap(size_t reserve) : reserve_(reserve) {}
    BlockHeap(const BlockHeap &) = delete;
    BlockHeap &operator=(const BlockHeap &) = delete;

    // A block of at least size bytes (a block also for size 0), aligned to
    // 16 bytes; NULL when no memory can be had.
    void *Allocate(size_t size);

    // Gives back a block from Allocate of this heap; NULL is passed over.
    void Free(void *block);

    // True when block is a small block of the reservation (for tests).
    bool IsSmall(const void *block);

private:
    static constexpr size_t kClasses = kMaxSmall / kGranule;

    void Lock()
    {
        while (lock_.exchange(true, std::memory_order_acquire))
            Wait();
    }
    void Unlock() { lock_.store(false, std::memory_order_release); }
    static void Wait();

    // Under the lock: a small block of size class c, or NULL.
    void *AllocateSmall(size_t c);
    // Under the lock: a new run for class c from the reservation.
    bool NewRun(size_t c);
    // Under the lock: the reservation and the table of run classes.
    void Reserve();
    bool InReservation(const void *block) const
    {
        const char *p = static_cast<const char *>(block);
        return base_ && p >= base_ && p < end_;
    }

    static void *AllocateWithHeader(size_t size);
    static void FreeWithHeader(void *block);

    const size_t reserve_;
    std::atomic<bool> lock_{false};
    bool reserved_ = false;         // the reservation was tried
    char *base_ = nullptr;          // first run; NULL without a reservation
    char *end_ = nullptr;           // end of the reservation's runs
    char *committed_ = nullptr;     // end of what is committed
    char *next_run_ = nullptr;      // first run not handed out
    uint8_t *run_class_ = nullptr;  // size class of each run handed out
    void *free_[kClasses] = {};     // freed blocks of each class, linked
    char *bump_[kClasses] = {};     // next new block of each class
    char *bump_end_[kClasses] = {}; // end of the blocks of its current run
};

#endif // CONVERTERS_PROGRAM_BLOCK_HEAP_H
