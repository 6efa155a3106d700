#include "converters/name_hash.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(NameHash, KnownValues)
{
    struct Case {
        std::string name;
        uint32_t hash;
    } cases[] = {
        {"", 0},
        {"a", 0x00000BBF},
        {"abc", 0x002E7C5E},
        // Bytes from 0x80 up are negative: 0xC3 is -61, 0xA9 is -87.
        {"\xC3\xA9", 0xFFFEB206},
        {"\xFF", static_cast<uint32_t>(-31)},
        {"default.g1n", 0xEC4ADD89},
        {"root", 0x0696CA22},
        {"CN_L_Contact01", 0xF4596A3A},
        // The name ends at a NUL.
        {std::string("ab\0cd", 5), 0x00000BBF + 98u * 961u},
    };
    for (const Case &c : cases)
        EXPECT_EQ(name_hash(c.name), c.hash) << '"' << c.name << '"';
}

TEST(NameHash, LongNamesWrapModulo32Bits)
{
    // 31^n cycles modulo 2^32; a long name must not overflow anything and
    // must equal the sum computed in 64 bits and then cut to 32.
    std::string name(1000, 'z');
    uint64_t sum = 0;
    uint64_t power = 31;
    for (size_t i = 0; i < name.size(); i++) {
        sum = (sum + 'z' * power) & 0xFFFFFFFFu;
        power = (power * 31) & 0xFFFFFFFFu;
    }
    EXPECT_EQ(name_hash(name), static_cast<uint32_t>(sum));
}

} // namespace
