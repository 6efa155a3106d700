// The programs' operator new and delete: every block of the two programs,
// TinyXML's included, comes from one BlockHeap (block_heap.h says
// why). Linked into the two programs only; the tests and the fuzzers keep
// the runtime's heap, and so does a build with AddressSanitizer, which
// must see every block to check it.
//
// Safe with everything the programs link: TinyXML and the standard library
// allocate only through operator new and delete (or through malloc and free
// in pairs, which stay the runtime's); zlib allocates through malloc and
// free. The over-aligned forms (std::align_val_t) stay the runtime's, each
// with its own delete.
#include <cstddef>
#include <new>

#include "common/sanitizers.h"
#include "converters/program/block_heap.h"

#if !GC_ADDRESS_SANITIZER

namespace {

// Address space for small blocks: far more than any conversion needs, and
// only reserved (charged as it is used).
BlockHeap heap(sizeof(void *) >= 8 ? size_t(64) << 30 : size_t(512) << 20);

void *allocate(std::size_t size)
{
    for (;;) {
        if (void *block = heap.Allocate(size))
            return block;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void *allocate_or_null(std::size_t size) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

void *operator new(std::size_t size)
{
    return allocate(size);
}

void *operator new[](std::size_t size)
{
    return allocate(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate_or_null(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return allocate_or_null(size);
}

void operator delete(void *block) noexcept
{
    heap.Free(block);
}

void operator delete[](void *block) noexcept
{
    heap.Free(block);
}

void operator delete(void *block, std::size_t) noexcept
{
    heap.Free(block);
}

void operator delete[](void *block, std::size_t) noexcept
{
    heap.Free(block);
}

void operator delete(void *block, const std::nothrow_t &) noexcept
{
    heap.Free(block);
}

void operator delete[](void *block, const std::nothrow_t &) noexcept
{
    heap.Free(block);
}

#endif // !GC_ADDRESS_SANITIZER
