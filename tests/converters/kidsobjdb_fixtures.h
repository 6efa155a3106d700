#ifndef TESTS_CONVERTERS_KIDSOBJDB_FIXTURES_H
#define TESTS_CONVERTERS_KIDSOBJDB_FIXTURES_H

// Object database files built from readable descriptions, for the tests.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "converters/KidsObjDBFile.h"
#include "support/bytes.h"

namespace odb_test {

// The version digits "0000" (version 0) as a 32-bit word.
const uint32_t kVersion0 = 0x30303030;

using testing_support::F32;
using testing_support::U32;

// Builds a file record by record; sizes and padding are filled in as the
// writer does, so the result is in canonical form unless the test changes it.
class OdbBuilder {
public:
    explicit OdbBuilder(uint32_t num_objects, uint32_t version_word = kVersion0, uint32_t platform = 10,
                        uint32_t name_file = 0)
    {
        data =
            "_DOK" + U32(version_word) + U32(28) + U32(platform) + U32(num_objects) + U32(name_file) + U32(0);
    }
    OdbBuilder &Object(uint32_t name, uint32_t type, uint32_t num_columns, uint32_t version_word = kVersion0)
    {
        entry_ = data.size();
        data += "IDOK" + U32(version_word) + U32(0) + U32(name) + U32(type) + U32(num_columns);
        return *this;
    }
    OdbBuilder &Parent(uint32_t name, uint32_t parent_file, uint32_t parent, uint32_t num_columns,
                       uint32_t version_word = kVersion0)
    {
        entry_ = data.size();
        data += "RDOK" + U32(version_word) + U32(0) + U32(name) + U32(parent_file) + U32(parent) +
                U32(num_columns);
        return *this;
    }
    OdbBuilder &Column(uint32_t type, uint32_t num_rows, uint32_t name)
    {
        data += U32(type) + U32(num_rows) + U32(name);
        return *this;
    }
    OdbBuilder &Rows(const std::string &bytes)
    {
        data += bytes;
        return *this;
    }
    // Fills in the entry size and pads to 4 bytes.
    OdbBuilder &End()
    {
        testing_support::SetU32(data, entry_ + 8, uint32_t(data.size() - entry_));
        while (data.size() % 4)
            data += '\0';
        return *this;
    }
    // The file with its total size filled in.
    std::string Bytes()
    {
        testing_support::SetU32(data, 24, uint32_t(data.size()));
        return data;
    }
    std::string data;

private:
    size_t entry_ = 0;
};

struct LoadResult {
    bool ok;
    std::string out;
    std::string err;
};

inline LoadResult Load(KidsObjDBFile &file, const std::string &bytes)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    bool ok = file.Load(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
    LoadResult result{ok, "", ""};
    result.out = testing::internal::GetCapturedStdout();
    result.err = testing::internal::GetCapturedStderr();
    return result;
}

// The file that Save writes; empty when Save fails.
inline std::string Save(KidsObjDBFile &file)
{
    size_t size = 0;
    uint8_t *buffer = file.Save(&size);
    if (!buffer)
        return std::string();
    std::string bytes(reinterpret_cast<const char *>(buffer), size);
    delete[] buffer;
    return bytes;
}

} // namespace odb_test

#endif // TESTS_CONVERTERS_KIDSOBJDB_FIXTURES_H
