#ifndef TESTS_SUPPORT_ZERO_REGION_H
#define TESTS_SUPPORT_ZERO_REGION_H

#include <cstddef>
#include <cstdint>

namespace testing_support {

// A read-only region of size zero bytes that costs no memory, for feeding
// the digests lengths near 4 GiB. data() is null where no such region can be
// had (on Windows, or when the address space is too small); tests then skip.
class ZeroRegion {
public:
    explicit ZeroRegion(uint64_t size);
    ~ZeroRegion();
    ZeroRegion(const ZeroRegion &) = delete;
    ZeroRegion &operator=(const ZeroRegion &) = delete;

    const uint8_t *data() const { return data_; }

private:
    const uint8_t *data_ = nullptr;
    uint64_t size_ = 0;
};

} // namespace testing_support

#endif // TESTS_SUPPORT_ZERO_REGION_H
