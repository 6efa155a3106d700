// GUID text and hex dump readers (common/utils/texts.h). A text that reads
// must be what the writer makes of the bytes read (up to letter case and
// layout), and a refused hex dump must leave the buffer untouched.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "common/utils/texts.h"
#include "fuzz/fuzz_support.h"

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void check_dump(const std::string &text, uint64_t size)
{
    const uint8_t kFill = 0xA5;
    std::vector<uint8_t> buffer(size + 1, kFill);
    const bool read = Utils::BinaryStringToBuf(text, buffer.data(), size);
    FUZZ_CHECK(buffer[size] == kFill);
    if (!read) {
        FUZZ_CHECK(std::all_of(buffer.begin(), buffer.end(), [&](uint8_t b) { return b == kFill; }));
        return;
    }
    for (int form = 0; form < 4; form++) {
        const std::string dump = Utils::BinaryString(buffer.data(), size, form & 1, form & 2);
        std::vector<uint8_t> again(size + 1, static_cast<uint8_t>(~kFill));
        FUZZ_CHECK(Utils::BinaryStringToBuf(dump, again.data(), size));
        FUZZ_CHECK(
            std::equal(again.begin(), again.begin() + static_cast<std::ptrdiff_t>(size), buffer.begin()));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);

    uint8_t guid[17] = {};
    guid[16] = 0x5A;
    if (Utils::String2GUID(guid, text))
        FUZZ_CHECK(Utils::GUID2String(guid) == lower(text));
    FUZZ_CHECK(guid[16] == 0x5A);

    // The dump read into the buffer size it describes, into one byte fewer
    // and one more, and into the size the first byte names.
    const uint64_t digits = static_cast<uint64_t>(
        std::count_if(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); }));
    check_dump(text, digits / 2);
    check_dump(text, digits / 2 + 1);
    if (digits >= 2)
        check_dump(text, digits / 2 - 1);
    if (size > 0)
        check_dump(text.substr(1), data[0] % 32);
    return 0;
}
