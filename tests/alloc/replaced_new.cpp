/*
 * Replaces every global operator new and delete with malloc and free, steered by the alloc_test
 * switches so tests can make allocations fail on demand. The throwing forms count requests and
 * turn a refusal into std::bad_alloc, while the nothrow forms return the null as it is.
 */
#include "alloc/replaced_new.h"

#include <cstdlib>
#include <new>

namespace alloc_test {

bool counting = false;
uint64_t allocations = 0;
bool refusing = false;
uint64_t largest_block = 0;
bool limiting = false;
uint64_t allowed = 0;

} // namespace alloc_test

namespace {

void *allocate_or_null(std::size_t size) noexcept
{
    // Refusal is checked before limiting, so a refused request uses up none of allowed.
    if (alloc_test::refusing || (alloc_test::largest_block != 0 && size > alloc_test::largest_block))
        return nullptr;
    if (alloc_test::limiting) {
        if (alloc_test::allowed == 0)
            return nullptr;
        alloc_test::allowed--;
    }
    // A size of 0 asks malloc for 1 byte, so a successful zero-size new gives a distinct pointer.
    return std::malloc(size ? size : 1);
}

void *allocate(std::size_t size)
{
    // The count comes before the checks, so refused requests are counted too.
    if (alloc_test::counting)
        alloc_test::allocations++;
    if (void *p = allocate_or_null(size))
        return p;
    throw std::bad_alloc();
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
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
