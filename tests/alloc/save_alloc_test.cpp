// Binary forms built in a memory stream: a stream that cannot grow fails
// the save for want of memory, never giving a buffer cut short.
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "alloc/replaced_new.h"
#include "converters/KtidFile.h"
#include "converters/MtlFile.h"

namespace {

// Blocks of up to 4 MiB, the first block of a memory stream, are had;
// its growth beyond them is not.
struct GrowthRefused {
    GrowthRefused() { alloc_test::largest_block = uint64_t(4) << 20; }
    ~GrowthRefused() { alloc_test::largest_block = 0; }
};

TEST(BinaryFormSaves, StreamThatCannotGrowIsOutOfMemory)
{
    // Some 4.8 MB of binary form each.
    MtlFile materials;
    materials.material_hashes.assign(600000, 0x12345678);
    materials.matpal_ids.assign(600000, std::vector<uint32_t>());
    KtidFile textures;
    textures.texture_entries.assign(600000, KtidFile::Entry{1, 2});

    size_t size = 0;
    GrowthRefused refused;
    EXPECT_THROW(materials.Save(&size), std::bad_alloc);
    EXPECT_THROW(textures.Save(&size), std::bad_alloc);
}

} // namespace
