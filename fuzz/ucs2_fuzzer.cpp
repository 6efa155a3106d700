// UCS-2 <-> UTF-8 conversions (common/utils/ucs2.h). The input is read both
// as UTF-8 text and as 16-bit units (little-endian byte pairs). Units that a
// conversion can carry must come back unchanged through the other one, and
// the UTF-8 the converter writes must be well formed.
#include <string>

#include "common/utils/ucs2.h"
#include "fuzz/fuzz_support.h"
#include "tests/support/bytes.h"

namespace {

// The units that survive Ucs2ToUtf8: 0 units are dropped and the first
// surrogate or 0xFFFF ends the text.
std::u16string carried(const std::u16string &units)
{
    std::u16string out;
    for (char16_t unit : units) {
        if ((unit >= 0xD800 && unit <= 0xDFFF) || unit == 0xFFFF)
            break;
        if (unit != 0)
            out.push_back(unit);
    }
    return out;
}

// Shortest-form UTF-8 of characters of the Basic Multilingual Plane, without
// surrogates and NUL.
bool well_formed(const std::string &text)
{
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t code = 0;
        if (lead == 0)
            return false;
        if (lead < 0x80) {
            i++;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else {
            return false;
        }
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; k++) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if ((length == 2 && code < 0x80) || (length == 3 && code < 0x800))
            return false;
        if (code >= 0xD800 && code <= 0xDFFF)
            return false;
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::u16string from_text = Utils::Utf8ToUcs2(text);
    const std::string written = Utils::Ucs2ToUtf8(from_text);
    FUZZ_CHECK(well_formed(written));
    FUZZ_CHECK(Utils::Utf8ToUcs2(written) == carried(from_text));

    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units.push_back(static_cast<char16_t>(testing_support::GetU16(data + i)));
    const std::string utf8 = Utils::Ucs2ToUtf8(units);
    FUZZ_CHECK(well_formed(utf8));
    FUZZ_CHECK(Utils::Utf8ToUcs2(utf8) == carried(units));
    return 0;
}
