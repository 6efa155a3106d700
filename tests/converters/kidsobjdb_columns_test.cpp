// The object database's table of column types and the visitor over a
// column's rows.
#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "converters/KidsObjDBFile.h"
#include "converters/KidsObjDBFile_columns.h"
#include "converters/kidsobjdb_fixtures.h"

using namespace odb_test;
using testing_support::FloatBits;

namespace {

// The types as the file and the XML form know them, written out here so
// that a change to the table shows.
const struct {
    uint32_t code;
    const char *xml_name;
    uint32_t row_size;
    KidsODBRowKind kind;
} kExpectedTypes[] = {
    {0, "int8", 1, KidsODBRowKind::Signed},     {1, "uint8", 1, KidsODBRowKind::Unsigned},
    {2, "int16", 2, KidsODBRowKind::Signed},    {3, "uint16", 2, KidsODBRowKind::Unsigned},
    {4, "int32", 4, KidsODBRowKind::Signed},    {5, "uint32", 4, KidsODBRowKind::NameHash},
    {8, "float", 4, KidsODBRowKind::Float},     {10, "vector4", 16, KidsODBRowKind::Floats},
    {12, "vector2", 8, KidsODBRowKind::Floats}, {13, "vector3", 12, KidsODBRowKind::Floats},
};

TEST(KidsODBColumnTypes, EveryValidCodeHasItsEntry)
{
    EXPECT_EQ(std::size(kidsodb_column_types), std::size(kExpectedTypes));
    for (const auto &expected : kExpectedTypes) {
        SCOPED_TRACE(expected.xml_name);
        const KidsODBColumnTypeDefinition *type = kidsodb_column_type(expected.code);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->code, expected.code);
        EXPECT_STREQ(type->xml_name, expected.xml_name);
        EXPECT_EQ(type->row_size, expected.row_size);
        EXPECT_EQ(type->kind, expected.kind);
        EXPECT_EQ(kidsodb_column_type_named(expected.xml_name), type);
    }
}

TEST(KidsODBColumnTypes, InvalidCodesAndNamesHaveNone)
{
    for (uint32_t code : {6u, 7u, 9u, 11u, 14u, 15u, 16u, 255u, 0x100u, 0x80000000u, 0xFFFFFFFFu})
        EXPECT_EQ(kidsodb_column_type(code), nullptr) << code;
    // The XML reader lowers the case of a name before it looks it up.
    for (const char *name : {"", "INT8", "int", "uint64", "vector", "float ", "6", "string"})
        EXPECT_EQ(kidsodb_column_type_named(name), nullptr) << name;
}

// The visitor hands each type the vector whose rows have the type's row
// size, and nothing for an invalid type.
TEST(KidsODBColumnTypes, RowSizesMatchTheVisitedRows)
{
    for (const KidsODBColumnTypeDefinition &type : kidsodb_column_types) {
        SCOPED_TRACE(type.xml_name);
        KidsODBColumn column;
        column.type = type.code;
        size_t visited_row_size = kidsodb_visit_rows(column, [](auto &rows) {
            rows.resize(3);
            return sizeof(rows[0]);
        });
        EXPECT_EQ(visited_row_size, type.row_size);
        EXPECT_EQ(column.GetNumRows(), 3u);
        size_t filled = column.values8.size() + column.values16.size() + column.values32.size() +
                        column.values64.size() + column.values96.size() + column.values128.size();
        EXPECT_EQ(filled, 3u) << "rows in one vector only";
    }

    KidsODBColumn invalid;
    invalid.type = 9;
    invalid.values32.resize(2);
    bool called = false;
    EXPECT_EQ(kidsodb_visit_rows(invalid,
                                 [&called](const auto &rows) {
                                     called = true;
                                     return rows.size();
                                 }),
              0u);
    EXPECT_FALSE(called);
    EXPECT_EQ(invalid.GetNumRows(), 0u);
}

// One object with two rows of every type, read from bytes written out by
// hand: each row keeps its words in the file's byte order, and the file
// saves back byte for byte.
TEST(KidsODBColumnTypes, EveryTypeReadsItsRowsFromTheFile)
{
    OdbBuilder builder(1);
    builder.Object(0x10, 0x20, uint32_t(std::size(kidsodb_column_types)));
    std::string rows;
    for (const KidsODBColumnTypeDefinition &type : kidsodb_column_types) {
        builder.Column(type.code, 2, 0x100 + type.code);
        // Two rows: bytes 0x01, 0x02, ... then 0x81, 0x82, ... or, for the
        // vector types, the floats 1.5, 2.5, ... and -1.5, -2.5, ...
        for (int row = 0; row < 2; row++) {
            if (type.kind == KidsODBRowKind::Floats) {
                for (uint32_t i = 0; i < type.row_size / 4; i++) {
                    const float value = 1.5f + float(i);
                    rows += F32(row ? -value : value);
                }
            } else {
                for (uint32_t i = 0; i < type.row_size; i++)
                    rows += char((row ? 0x81 : 0x01) + i);
            }
        }
    }
    const std::string bytes = builder.Rows(rows).End().Bytes();

    KidsObjDBFile file;
    LoadResult r = Load(file, bytes);
    ASSERT_TRUE(r.ok) << r.err;
    ASSERT_EQ(file.objects.size(), 1u);
    const std::vector<KidsODBColumn> &columns = file.objects[0].columns;
    ASSERT_EQ(columns.size(), std::size(kidsodb_column_types));
    for (const KidsODBColumn &column : columns) {
        SCOPED_TRACE(column.type);
        EXPECT_EQ(column.name, 0x100 + column.type);
        ASSERT_EQ(column.GetNumRows(), 2u);
        kidsodb_visit_rows(column, [](const auto &values) {
            using Row = std::decay_t<decltype(values[0])>;
            if constexpr (kidsodb_float_row<Row>) {
                for (size_t i = 0; i < std::size(values[0].v); i++) {
                    EXPECT_EQ(FloatBits(values[0].v[i]), FloatBits(1.5f + float(i)));
                    EXPECT_EQ(FloatBits(values[1].v[i]), FloatBits(-1.5f - float(i)));
                }
            } else if constexpr (sizeof(Row) == 1) {
                EXPECT_EQ(values[0].value, 0x01u);
                EXPECT_EQ(values[1].value, 0x81u);
            } else if constexpr (sizeof(Row) == 2) {
                EXPECT_EQ(values[0].value, 0x0201u);
                EXPECT_EQ(values[1].value, 0x8281u);
            } else {
                EXPECT_EQ(values[0].value, 0x04030201u);
                EXPECT_EQ(values[1].value, 0x84838281u);
            }
        });
    }
    EXPECT_EQ(Save(file), bytes);
}

} // namespace
