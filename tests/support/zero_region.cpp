#include "support/zero_region.h"

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace testing_support {

ZeroRegion::ZeroRegion(uint64_t size)
{
#ifndef _WIN32
    // Anonymous pages read as zeros; untouched or only read, they all share
    // the system's one zero page.
    if (size == 0 || size > SIZE_MAX)
        return;
    void *p = mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                   -1, 0);
    if (p == MAP_FAILED)
        return;
    data_ = static_cast<const uint8_t *>(p);
    size_ = size;
#else
    (void)size;
#endif
}

ZeroRegion::~ZeroRegion()
{
#ifndef _WIN32
    if (data_)
        munmap(const_cast<uint8_t *>(data_), static_cast<size_t>(size_));
#endif
}

} // namespace testing_support
