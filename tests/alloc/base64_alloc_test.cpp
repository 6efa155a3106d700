// Base64Decode must refuse bad text before it allocates anything, so that a
// huge text with a fault near its end costs no memory for its output.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "alloc/replaced_new.h"
#include "common/utils/base64.h"

namespace {

using alloc_test::allocations;
using alloc_test::counting;

// Allocations made by one decode of text; *ok tells whether it succeeded.
uint64_t AllocationsToDecode(const std::string &text, bool *ok)
{
    uint64_t size = 0;
    allocations = 0;
    counting = true;
    uint8_t *buf = Utils::Base64Decode(text, &size);
    counting = false;
    *ok = buf != nullptr;
    delete[] buf;
    return allocations;
}

TEST(Base64DecodeAllocations, RefusedTextsAllocateNothing)
{
    const std::string body(1 << 20, 'A');
    const std::string refused[] = {
        body + "A",
        body + "!AAA",
        body + "AB=A" + "AAAA",
        body + "\x80"
               "AAA",
        body + "A\nAAA",
        "=AAA" + body,
        std::string(1, '\0') + "AAA",
    };
    for (const std::string &text : refused) {
        bool ok = true;
        EXPECT_EQ(AllocationsToDecode(text, &ok), 0u) << text.size();
        EXPECT_FALSE(ok);
    }
}

TEST(Base64DecodeAllocations, AcceptedTextAllocatesOnlyTheResult)
{
    for (const std::string &text : {std::string(1 << 20, 'A'), std::string(" \n"), std::string("Zg==")}) {
        bool ok = false;
        EXPECT_EQ(AllocationsToDecode(text, &ok), 1u) << text.size();
        EXPECT_TRUE(ok);
    }
}

} // namespace
