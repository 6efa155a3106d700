#ifndef CONVERTERS_KIDSOBJDBFILE_COLUMNS_H
#define CONVERTERS_KIDSOBJDBFILE_COLUMNS_H

// The column types of the object database in one table, and the one way to
// reach a column's rows. Everything that depends on a column's type follows
// from its entry: the bytes of a row in the file, the vector that holds the
// rows, the type's name in the XML form and how its values read and write as
// text. Adding a type takes its code (KidsODBColumnType) and one line in the
// table; a type whose values read or write as text in a new way also takes a
// new row kind with its two conversions (KidsObjDBFile_compile.cpp and
// KidsObjDBFile_emit.cpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "converters/KidsObjDBFile.h"

// How the values of a type read and write as XML text.
enum class KidsODBRowKind {
    Signed,   // an integer of the row's width, in decimal with its sign
    Unsigned, // an integer of the row's width, in hexadecimal with all its digits
    NameHash, // a 32-bit name hash, as its name text
    Float,    // a 32-bit float
    Floats,   // a vector: one float per 4 bytes of the row
};

struct KidsODBColumnTypeDefinition {
    uint32_t code;        // as stored in the file
    const char *xml_name; // the "type" attribute of the XML form
    uint32_t row_size;    // bytes per row in the file; picks the vector of rows
    KidsODBRowKind kind;
};

inline constexpr KidsODBColumnTypeDefinition kidsodb_column_types[] = {
    {KIDSODB_INT8, "int8", 1, KidsODBRowKind::Signed},
    {KIDSODB_UINT8, "uint8", 1, KidsODBRowKind::Unsigned},
    {KIDSODB_INT16, "int16", 2, KidsODBRowKind::Signed},
    {KIDSODB_UINT16, "uint16", 2, KidsODBRowKind::Unsigned},
    {KIDSODB_INT32, "int32", 4, KidsODBRowKind::Signed},
    {KIDSODB_UINT32, "uint32", 4, KidsODBRowKind::NameHash},
    {KIDSODB_FLOAT, "float", 4, KidsODBRowKind::Float},
    {KIDSODB_VECTOR4, "vector4", 16, KidsODBRowKind::Floats},
    {KIDSODB_VECTOR2, "vector2", 8, KidsODBRowKind::Floats},
    {KIDSODB_VECTOR3, "vector3", 12, KidsODBRowKind::Floats},
};

// The entry of a type code; null for an invalid code.
constexpr const KidsODBColumnTypeDefinition *kidsodb_column_type(uint32_t code)
{
    for (const KidsODBColumnTypeDefinition &type : kidsodb_column_types) {
        if (type.code == code)
            return &type;
    }
    return nullptr;
}

// The entry whose XML name is name, compared exactly; null when none is.
inline const KidsODBColumnTypeDefinition *kidsodb_column_type_named(const std::string &name)
{
    for (const KidsODBColumnTypeDefinition &type : kidsodb_column_types) {
        if (name == type.xml_name)
            return &type;
    }
    return nullptr;
}

// True for the rows of the vector types, which hold floats (v); every other
// row holds one integer (value) of the row's width.
template <typename Row>
inline constexpr bool kidsodb_float_row =
    std::is_same_v<Row, KidsODBValue64> || std::is_same_v<Row, KidsODBValue96> ||
    std::is_same_v<Row, KidsODBValue128>;

// Calls visit with the vector that holds the rows of column (which may be
// const): the vector of KidsODBValue8, 16, 32, 64, 96 or 128 whose size is
// the row size of the column's type. Returns what visit returns; for a
// column of an invalid type, a value-initialized result without calling it.
template <typename Column, typename Visit>
auto kidsodb_visit_rows(Column &column, Visit &&visit) -> decltype(visit(column.values8))
{
    using Result = decltype(visit(column.values8));
    const KidsODBColumnTypeDefinition *type = kidsodb_column_type(column.type);
    switch (type ? type->row_size : 0) {
    case sizeof(KidsODBValue8):
        return visit(column.values8);
    case sizeof(KidsODBValue16):
        return visit(column.values16);
    case sizeof(KidsODBValue32):
        return visit(column.values32);
    case sizeof(KidsODBValue64):
        return visit(column.values64);
    case sizeof(KidsODBValue96):
        return visit(column.values96);
    case sizeof(KidsODBValue128):
        return visit(column.values128);
    }
    return Result();
}

// What the visitor and the conversions rely on: codes and names are unique,
// every row size is that of one kind of row, and every kind fits the rows it
// reads (integer kinds up to 4 bytes, a hash or a float in 4, vectors in 8,
// 12 or 16).
constexpr bool kidsodb_column_types_consistent()
{
    const size_t count = sizeof(kidsodb_column_types) / sizeof(kidsodb_column_types[0]);
    for (size_t i = 0; i < count; i++) {
        const KidsODBColumnTypeDefinition &type = kidsodb_column_types[i];
        for (size_t j = 0; j < i; j++) {
            if (kidsodb_column_types[j].code == type.code)
                return false;
            const char *a = kidsodb_column_types[j].xml_name;
            const char *b = type.xml_name;
            while (*a && *a == *b)
                a++, b++;
            if (*a == *b)
                return false;
        }
        const uint32_t size = type.row_size;
        switch (type.kind) {
        case KidsODBRowKind::Signed:
        case KidsODBRowKind::Unsigned:
            if (size != 1 && size != 2 && size != 4)
                return false;
            break;
        case KidsODBRowKind::NameHash:
        case KidsODBRowKind::Float:
            if (size != 4)
                return false;
            break;
        case KidsODBRowKind::Floats:
            if (size != 8 && size != 12 && size != 16)
                return false;
            break;
        }
    }
    return true;
}
static_assert(kidsodb_column_types_consistent(), "the column type table breaks a rule stated above");

#endif // CONVERTERS_KIDSOBJDBFILE_COLUMNS_H
