// Base64 reader (common/utils/base64.h). Text that decodes must encode and
// decode back to the same bytes; any bytes must survive encode and decode.
#include <cstring>
#include <memory>
#include <string>

#include "common/utils/base64.h"
#include "fuzz/fuzz_support.h"

namespace {

using Bytes = std::unique_ptr<uint8_t[]>;

void check_round_trip(const uint8_t *bytes, uint64_t size)
{
    for (bool outer : {false, true}) {
        uint64_t size_again = ~0ull;
        Bytes again(Utils::Base64Decode(Utils::Base64Encode(bytes, size, outer), &size_again));
        FUZZ_CHECK(again != nullptr);
        FUZZ_CHECK(size_again == size);
        FUZZ_CHECK(size == 0 || std::memcmp(again.get(), bytes, size) == 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    uint64_t decoded_size = ~0ull;
    Bytes decoded(Utils::Base64Decode(text, &decoded_size));
    if (decoded) {
        // Four characters carry three bytes at most.
        FUZZ_CHECK(decoded_size <= size / 4 * 3);
        check_round_trip(decoded.get(), decoded_size);
    }
    check_round_trip(data, size);
    return 0;
}
