// Vector text readers (common/utils/float_lists.h) on arbitrary text. Any
// text that reads must give the same vectors, bit for bit, after being
// written by the matching writer and read again.
#include <cstring>
#include <string>
#include <vector>

#include "common/utils/float_lists.h"
#include "fuzz/fuzz_support.h"

namespace {

using Reader = int64_t (*)(const std::string &, std::vector<float> &);
using Writer = std::string (*)(const float *, uint64_t);

void check(const std::string &text, Reader read, Writer write, size_t components)
{
    std::vector<float> values;
    const int64_t count = read(text, values);
    if (count < 0)
        return;
    FUZZ_CHECK(values.size() == components * static_cast<uint64_t>(count));

    std::vector<float> again;
    FUZZ_CHECK(read(write(values.data(), static_cast<uint64_t>(count)), again) == count);
    FUZZ_CHECK(again.size() == values.size());
    FUZZ_CHECK(values.empty() ||
               std::memcmp(again.data(), values.data(), values.size() * sizeof(float)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    check(text, Utils::GetVectors2DFromString, Utils::Vectors2DToString, 2);
    check(text, Utils::GetVectors3DFromString, Utils::Vectors3DToString, 3);
    check(text, Utils::GetVectors4DFromString, Utils::Vectors4DToString, 4);
    return 0;
}
