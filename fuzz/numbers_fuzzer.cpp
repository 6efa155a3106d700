// Number readers (common/utils/numbers.h) on arbitrary text. Besides not
// crashing, every value read must survive its own writer: the text the
// writer makes of it reads back to the same value (the same bits for floats).
#include <cstring>
#include <string>

#include "common/utils/numbers.h"
#include "fuzz/fuzz_support.h"

namespace {

bool same_bits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    float scanned = 0.0f;
    if (Utils::ScanFloat(text, scanned)) {
        float again = 0.0f;
        FUZZ_CHECK(Utils::ScanFloat(Utils::FloatToString(scanned), again));
        FUZZ_CHECK(same_bits(scanned, again));
        // GetFloat, given a default of 1.0 that is not used, must read text that ScanFloat accepts
        // to the same bits ScanFloat gave.
        FUZZ_CHECK(same_bits(Utils::GetFloat(text, 1.0f), scanned));
    }

    // The default 7 is returned for text that does not read, and it must round-trip through the
    // writers like any value read.
    const uint32_t u32 = Utils::GetUnsigned(text, 7);
    FUZZ_CHECK(Utils::GetUnsigned(Utils::UnsignedToString(u32), 7) == u32);
    FUZZ_CHECK(Utils::GetUnsigned(Utils::UnsignedToString(u32, true), 7) == u32);
    FUZZ_CHECK(Utils::GetUnsigned(Utils::UnsignedToHexString(u32, true, true), 7) == u32);

    const uint64_t u64 = Utils::GetUnsigned64(text, 7);
    FUZZ_CHECK(Utils::GetUnsigned64(Utils::UnsignedToString(u64), 7) == u64);
    FUZZ_CHECK(Utils::GetUnsigned64(Utils::UnsignedToString(u64, true), 7) == u64);
    FUZZ_CHECK(Utils::GetUnsigned64(Utils::UnsignedToHexString(u64, false, true), 7) == u64);

    const int32_t s32 = Utils::GetSigned(text, 7);
    FUZZ_CHECK(Utils::GetSigned(Utils::SignedToString(s32), 7) == s32);

    const bool flag = Utils::GetBoolean(text, false);
    FUZZ_CHECK(Utils::GetBoolean(flag ? "true" : "false", !flag) == flag);

    const uint32_t number = u32 % 10000;
    FUZZ_CHECK(Utils::GetShortVersion(Utils::GetLongVersion(number)) == number);
    const uint32_t packed = Utils::GetLongVersion(u32);
    // Above 9999 packing must give all ones; at or below it, unpacking must give the number back.
    FUZZ_CHECK(u32 > 9999 ? packed == 0xFFFFFFFFu : Utils::GetShortVersion(packed) == u32);
    // Only unpacking an arbitrary word without crashing is checked; the result is not compared.
    Utils::GetShortVersion(u32);
    return 0;
}
