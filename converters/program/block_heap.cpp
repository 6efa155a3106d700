/*
 * Allocate sorts a request into one of 64 classes of 16-byte steps; AllocateSmall pops that
 * class's free list or bumps through its current run, and NewRun takes fresh runs from the
 * reservation that Reserve makes on first use. run_class_ records each run's class, so Free finds
 * a small block's class from its address alone. Requests that are too large, or find no run, take
 * the header path, whose kind tag tells FreeWithHeader where the memory goes back. Shared fields
 * change only under the spin lock.
 */
#include "converters/program/block_heap.h"

#include <cstdint>
#include <cstdlib>
#include <thread>

#include "common/platform/memory.h"

namespace {

// The size of a large page: the reservation starts on one, so that the
// system can back it with large pages from its first byte.
const size_t kLargePage = 2u << 20;

// In front of every block that is not a small block of the reservation.
struct Header {
    uint64_t size; // bytes taken, header included
    uint64_t kind; // where they came from
};
static_assert(sizeof(Header) == BlockHeap::kGranule, "blocks after a header keep their alignment");

// Two distinct tags; FreeWithHeader aborts on any other value in kind.
const uint64_t kFromMalloc = 0x6B636F6C626D6C63ULL;
const uint64_t kFromPages = 0x6B636F6C62706770ULL;

size_t round_up(size_t size, size_t step)
{
    return (size + step - 1) / step * step;
}

} // namespace

void BlockHeap::Wait()
{
    std::this_thread::yield();
}

void BlockHeap::Reserve()
{
    reserved_ = true;
    const size_t runs = reserve_ / kRunSize;
    // For 64 GiB, 1,048,576 runs need a 1,048,576-byte table, a multiple of kRunSize, so base_
    // stays run-aligned.
    const size_t table = round_up(runs, kRunSize); // a byte per run
    // Keeps total from wrapping past SIZE_MAX; this, or a reserve below kRunSize, leaves base_
    // null, sending every block down the header path.
    if (runs == 0 || runs > (SIZE_MAX - table - kLargePage) / kRunSize)
        return;
    const size_t total = table + runs * kRunSize + kLargePage;
    char *raw = static_cast<char *>(Platform::ReservePages(total));
    if (!raw)
        return;
    // Moves up to the next 2 MiB boundary (0 when raw is on one); the extra kLargePage in total
    // pays for that shift.
    char *start = raw + (kLargePage - reinterpret_cast<uintptr_t>(raw) % kLargePage) % kLargePage;
    if (!Platform::CommitPages(start, table)) {
        Platform::ReleasePages(raw, total);
        return;
    }
    run_class_ = reinterpret_cast<uint8_t *>(start);
    base_ = start + table;
    end_ = base_ + runs * kRunSize;
    committed_ = base_;
    next_run_ = base_;
}

bool BlockHeap::NewRun(size_t c)
{
    if (!reserved_)
        Reserve();
    if (!base_ || next_run_ == end_)
        return false;
    // Runs are committed a whole step at a time.
    if (next_run_ == committed_) {
        size_t step = kCommitStep < size_t(end_ - committed_) ? kCommitStep : size_t(end_ - committed_);
        if (!Platform::CommitPages(committed_, step))
            return false;
        committed_ += step;
    }
    const size_t block = (c + 1) * kGranule;
    run_class_[size_t(next_run_ - base_) / kRunSize] = static_cast<uint8_t>(c);
    bump_[c] = next_run_;
    // The run ends at its last whole block: class 2 has 48-byte blocks, 1365 of them, ending 16
    // bytes short of the run.
    bump_end_[c] = next_run_ + kRunSize / block * block;
    next_run_ += kRunSize;
    return true;
}

void *BlockHeap::AllocateSmall(size_t c)
{
    if (void *block = free_[c]) {
        // A free block's first bytes hold the next free block, so the list is last in, first out.
        free_[c] = *static_cast<void **>(block);
        return block;
    }
    if (bump_[c] == bump_end_[c] && !NewRun(c))
        return nullptr;
    void *block = bump_[c];
    bump_[c] += (c + 1) * kGranule;
    return block;
}

void *BlockHeap::Allocate(size_t size)
{
    if (size <= kMaxSmall) {
        // 1 to 16 bytes is class 0, 17 is class 1, 1024 is class 63.
        const size_t c = size == 0 ? 0 : (size - 1) / kGranule;
        Lock();
        void *block = AllocateSmall(c);
        Unlock();
        if (block)
            return block;
    }
    return AllocateWithHeader(size);
}

void BlockHeap::Free(void *block)
{
    if (!block)
        return;
    Lock();
    if (InReservation(block)) {
        const size_t c = run_class_[size_t(static_cast<char *>(block) - base_) / kRunSize];
        *static_cast<void **>(block) = free_[c];
        free_[c] = block;
        Unlock();
        return;
    }
    Unlock();
    FreeWithHeader(block);
}

bool BlockHeap::IsSmall(const void *block)
{
    Lock();
    bool small = InReservation(block);
    Unlock();
    return small;
}

void *BlockHeap::AllocateWithHeader(size_t size)
{
    // Keeps size plus header, and its round-up to kRunSize, from wrapping.
    if (size > SIZE_MAX - 2 * kMinPagesBlock)
        return nullptr;
    Header *header;
    size_t total = size + sizeof(Header);
    uint64_t kind;
    if (size >= kMinPagesBlock) {
        // A 1 MiB request plus its header rounds up to 17 runs, 1,114,112 bytes.
        total = round_up(total, kRunSize);
        header = static_cast<Header *>(Platform::AllocatePages(total));
        kind = kFromPages;
    } else {
        header = static_cast<Header *>(std::malloc(total));
        kind = kFromMalloc;
    }
    if (!header)
        return nullptr;
    header->size = total;
    header->kind = kind;
    return header + 1;
}

void BlockHeap::FreeWithHeader(void *block)
{
    Header *header = static_cast<Header *>(block) - 1;
    if (header->kind == kFromMalloc) {
        header->kind = 0;
        std::free(header);
    } else if (header->kind == kFromPages) {
        header->kind = 0;
        Platform::ReleasePages(header, size_t(header->size));
    } else {
        std::abort(); // not a block of this heap, or freed twice
    }
}
