/*
 * Builds synthetic object databases for the benches and writes the names file that turns their
 * hashes back into names. GenerateMixed first records every name the generator may pick. It then
 * asks a Generator, seeded with a fixed seed, for objects numbered 0, 1, 2… until a running
 * estimate of the binary size reaches target. Each object's shape (parent or type, which columns,
 * escaped text, blobs, named or random hashes) follows from its number n, while its values come
 * from the random stream. GenerateInt8Column and GenerateBlobColumns build narrower cases. Every
 * generator appends to the caller's names vector, so WriteNamesFile must run after them to cover
 * all those names.
 */
#include "bench/kidsobjdb_generate.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <unordered_set>

#include "converters/name_hash.h"

namespace bench {

namespace {

// A column the game holds as a list of strings (known by its name hash).
const uint32_t kStringListColumn = 0x4D269345;

// Names that master.bin knows: column names per slot, object types, values
// of uint32 columns and the files of parent objects.
const unsigned kColumnNameVariants = 4;
// Each count bounds the index given to its name function below, and GenerateMixed records exactly
// the indices 0 to count-1. Any name the generator picks by taking a modulo of these counts
// therefore has a hash the names file resolves.
const unsigned kTypeNames = 12;
const unsigned kValueNames = 64;
const unsigned kParentFiles = 8;

std::string column_name(unsigned slot, unsigned variant)
{
    // For example column_name(3, 1) gives "column_3_1".
    return "column_" + std::to_string(slot) + "_" + std::to_string(variant);
}

std::string type_name(unsigned k)
{
    return "ObjectType" + std::to_string(k);
}

std::string value_name(unsigned k)
{
    return "ref_" + std::to_string(k);
}

std::string parent_file_name(unsigned k)
{
    return "parent_file_" + std::to_string(k);
}

// Now and then a name that XML escapes and a file name cannot hold as it is.
std::string object_name(uint32_t n)
{
    std::string name = "obj_" + std::to_string(n);
    // Objects 0, 50, 100… get a suffix holding a double quote, angle brackets, an ampersand, an
    // apostrophe and non-ASCII bytes.
    if (n % 50 == 0)
        name += " <\"\xC3\xA9\"> & 'x'";
    return name;
}

float float_of(uint32_t bits)
{
    float value;
    // Copies the raw bits instead of converting the number, so NaN and infinity patterns come
    // through as they are.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

class Generator {
public:
    // Keeps a reference to names, so the caller's vector must outlive the generator; object names
    // are pushed into it as objects are made.
    Generator(std::vector<std::string> &names, bool blobs) : names_(names), blobs_(blobs) {}

    // A hash that master.bin names (named) or a random one it does not.
    uint32_t named_or_random(bool named, const std::string &name)
    {
        // Only the random branch draws from rng_, so choosing a named hash changes every random
        // value that comes after it.
        return named ? name_hash(name) : uint32_t(rng_());
    }

    KidsODBObject object(uint32_t n, size_t *size)
    {
        KidsODBObject object;
        // Only even-numbered objects get a resolvable name, and only those are added to names; odd
        // ones show a random hash.
        bool named = n % 2 == 0;
        object.name = named_or_random(named, object_name(n));
        if (named)
            names_.push_back(object_name(n));
        // The version wraps every 10000 objects, e.g. object 10003 has version 3.
        object.version = n % 10000;
        // Objects 3, 10, 17… have a parent instead of a type, and add 28 header bytes instead of
        // 24 to the estimate.
        if (n % 7 == 3) {
            object.has_parent = true;
            object.parent_object_file = name_hash(parent_file_name(n % kParentFiles));
            // The parent points at the even object at or below n, and is named only when n is a
            // multiple of 3. For example n = 3 gives the hash of "obj_2", which object 2 also
            // registers.
            object.parent_object = named_or_random(n % 3 == 0, object_name(n & ~1u));
            *size += 28;
        } else {
            // The type is a named hash except when n % 11 == 5.
            object.type = named_or_random(n % 11 != 5, type_name(n % kTypeNames));
            *size += 24;
        }
        // Object 0 is one of these, so the mixed file always starts with an object without
        // columns.
        if (n % 97 == 0) // an object without columns
            return object;

        // Each slot adds at most one column, and the slot number fixes its type and size in fill.
        for (unsigned slot = 0; slot < 14; slot++) {
            // Slot 11 (blob) appears only on multiples of 4 and only with blobs on. Slot 12
            // (string list) appears on multiples of 3, and slot 13 (empty float) on multiples of
            // 5.
            if ((slot == 11 && (n % 4 != 0 || !blobs_)) || (slot == 12 && n % 3 != 0) ||
                (slot == 13 && n % 5 != 0))
                continue;
            KidsODBColumn column;
            // About four column names in five are resolvable hashes, and the variant spreads them
            // over the four names recorded per slot.
            column.name = named_or_random(rng_() % 5 != 0, column_name(slot, rng_() % kColumnNameVariants));
            fill(column, slot, n);
            *size += 12 + row_bytes(column);
            object.columns.push_back(std::move(column));
        }
        return object;
    }

private:
    void fill(KidsODBColumn &column, unsigned slot, uint32_t n)
    {
        // Slots 0 to 13 map to fixed types and row counts; slot 12 also overrides the column name.
        switch (slot) {
        case 0:
            column.type = KIDSODB_INT8;
            bytes(column, 24);
            break;
        case 1: {
            column.type = KIDSODB_UINT8;
            std::string text = "model_part_" + std::to_string(rng_() % 100000);
            // Every tenth object's text also holds XML special characters and a tab, a byte below
            // 32 that the writer turns into a character reference.
            if (n % 10 == 0)
                text += " \"A&B\" <x> 'q' \xC3\xA9\t";
            // The trailing NUL makes the bytes read as one terminated string.
            text_bytes(column, text + '\0');
            break;
        }
        case 2:
            column.type = KIDSODB_UINT8; // short raw bytes: one row each
            bytes(column, 48);
            break;
        case 3:
            column.type = KIDSODB_INT16;
            for (int i = 0; i < 24; i++)
                column.values16.push_back({uint16_t(rng_())});
            break;
        case 4:
            column.type = KIDSODB_UINT16;
            for (int i = 0; i < 24; i++)
                column.values16.push_back({uint16_t(rng_())});
            break;
        case 5:
            column.type = KIDSODB_INT32;
            for (int i = 0; i < 24; i++)
                column.values32.push_back({uint32_t(rng_())});
            break;
        case 6:
            column.type = KIDSODB_UINT32;
            for (int i = 0; i < 16; i++)
                column.values32.push_back({named_or_random(i % 2 == 0, value_name(rng_() % kValueNames))});
            break;
        case 7:
            column.type = KIDSODB_FLOAT;
            for (int i = 0; i < 32; i++) // every fourth any bits: NaNs, infinities, subnormals
                column.values32.push_back({i % 4 == 3 ? uint32_t(rng_()) : bits_of(ordinary())});
            break;
        case 8:
            column.type = KIDSODB_VECTOR2;
            for (int i = 0; i < 16; i++)
                column.values64.push_back({{ordinary(), ordinary()}});
            break;
        case 9:
            column.type = KIDSODB_VECTOR3;
            for (int i = 0; i < 16; i++)
                column.values96.push_back({{ordinary(), ordinary(), float_of(uint32_t(rng_()))}});
            break;
        case 10:
            column.type = KIDSODB_VECTOR4;
            for (int i = 0; i < 24; i++)
                column.values128.push_back({{ordinary(), ordinary(), ordinary(), 1.0f}});
            break;
        case 11:
            column.type = KIDSODB_UINT8; // a blob file, on every fourth object
            // Objects 0, 8, 16… get 16384 bytes, and the other multiples of 4 get 200.
            bytes(column, n % 8 == 0 ? 16384 : 200);
            break;
        case 12: {
            column.type = KIDSODB_UINT8;
            // The fixed name hash marks this column as a string list.
            column.name = kStringListColumn;
            // Mostly a list that reads back whole; now and then one that
            // does not (an item with ", "), which falls back to rows.
            std::string list = std::string("item_a") + '\0' + "part_" + std::to_string(rng_() % 1000) + '\0' +
                               (n % 9 == 0 ? "x, y" : "last") + '\0';
            // Three NUL-terminated items. Since the slot only appears when n % 3 == 0, the "x, y"
            // item shows up on multiples of 9.
            text_bytes(column, list);
            break;
        }
        default:
            // Slot 13: a typed column with no rows.
            column.type = KIDSODB_FLOAT; // no rows
            break;
        }
    }

    // Packed width of each value kind times its count; e.g. 16 vector3 rows give 12 × 16 = 192
    // bytes.
    static size_t row_bytes(const KidsODBColumn &column)
    {
        return column.values8.size() + 2 * column.values16.size() + 4 * column.values32.size() +
               8 * column.values64.size() + 12 * column.values96.size() + 16 * column.values128.size();
    }

    static uint32_t bits_of(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }

    // Always finite, between -100000/7 and 100000/7 (about ±14285.7), in steps of 1/7.
    float ordinary() { return float(int(rng_() % 200001) - 100000) / 7.0f; }

    void bytes(KidsODBColumn &column, size_t count)
    {
        column.values8.resize(count);
        for (KidsODBValue8 &b : column.values8)
            b.value = uint8_t(rng_());
    }

    // Appends to values8 rather than replacing it; the columns passed in start empty.
    static void text_bytes(KidsODBColumn &column, const std::string &text)
    {
        for (char c : text)
            column.values8.push_back({uint8_t(c)});
    }

    std::mt19937 rng_{1};
    std::vector<std::string> &names_;
    bool blobs_;
};

// Writes little-endian, so 0x01020304 becomes the bytes 04 03 02 01.
void put32(std::string &out, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        out += char((value >> (8 * i)) & 0xFF);
}

} // namespace

void GenerateMixed(KidsObjDBFile &file, size_t target, std::vector<std::string> &names, bool blobs)
{
    file.Reset();
    file.version = 100;
    file.name_file = name_hash("bench_database");
    names.push_back("bench_database");
    // Names are recorded once up front, before any object, whatever the objects later pick.
    for (unsigned slot = 0; slot < 14; slot++)
        for (unsigned v = 0; v < kColumnNameVariants; v++)
            names.push_back(column_name(slot, v));
    for (unsigned k = 0; k < kTypeNames; k++)
        names.push_back(type_name(k));
    for (unsigned k = 0; k < kValueNames; k++)
        names.push_back(value_name(k));
    for (unsigned k = 0; k < kParentFiles; k++)
        names.push_back(parent_file_name(k));

    Generator generator(names, blobs);
    // Starts from the file header's 28 bytes. A target of 28 or less therefore yields no objects
    // at all.
    size_t size = 28;
    for (uint32_t n = 0; size < target; n++) {
        file.objects.push_back(generator.object(n, &size));
        // Rounds up to a multiple of 4 after each object, e.g. 101 becomes 104. The loop stops at
        // the first object that reaches target, so the file can exceed it by up to one object.
        size = (size + 3) & ~size_t(3);
    }
}

void GenerateInt8Column(KidsObjDBFile &file, size_t rows, std::vector<std::string> &names)
{
    // The names are appended before Reset, and all three are used as hashes below.
    names.insert(names.end(), {"bench_column_object", "ObjectType0", "column_0_0"});
    file.Reset();
    file.version = 100;
    std::mt19937 rng(2);
    KidsODBObject object;
    object.name = name_hash("bench_column_object");
    object.type = name_hash("ObjectType0");
    KidsODBColumn column;
    column.name = name_hash("column_0_0");
    column.type = KIDSODB_INT8;
    // With rows 0 the single column is empty.
    column.values8.resize(rows);
    for (KidsODBValue8 &b : column.values8)
        b.value = uint8_t(rng());
    object.columns.push_back(std::move(column));
    file.objects.push_back(std::move(object));
}

void GenerateBlobColumns(KidsObjDBFile &file, size_t count, std::vector<std::string> &names)
{
    const unsigned kPerObject = 10;
    file.Reset();
    file.version = 100;
    names.push_back("BlobHolder");
    for (unsigned c = 0; c < kPerObject; c++)
        names.push_back("blob_data_" + std::to_string(c));
    std::mt19937 rng(3);
    std::unordered_set<uint32_t> taken; // object hashes: equal ones would share file names
    size_t made = 0;
    for (uint32_t n = 0; made < count; n++) {
        const std::string name = "blob_holder_" + std::to_string(n);
        // Skips any n whose name hash collides with an earlier one, so n can run ahead of the
        // object count.
        if (!taken.insert(name_hash(name)).second)
            continue;
        KidsODBObject object;
        object.name = name_hash(name);
        object.type = name_hash("BlobHolder");
        object.version = 1;
        if (n % 2 == 0)
            names.push_back(name);
        // made counts columns across all objects, so the last object may hold fewer than ten. A
        // count of 0 makes no objects.
        for (unsigned c = 0; c < kPerObject && made < count; c++, made++) {
            KidsODBColumn column;
            column.name = name_hash("blob_data_" + std::to_string(c));
            column.type = KIDSODB_UINT8;
            // Lengths run from 128 to 383 bytes.
            column.values8.resize(128 + rng() % 256);
            for (KidsODBValue8 &b : column.values8)
                b.value = uint8_t(rng());
            column.values8.front().value = 0; // a 0 before the end: never a string
            // Ending in 1 instead of 0 keeps the bytes from forming a terminated string or string
            // list.
            column.values8.back().value = 1;
            object.columns.push_back(std::move(column));
        }
        file.objects.push_back(std::move(object));
    }
}

bool WriteNamesFile(const std::string &path, const std::vector<std::string> &names)
{
    std::string bytes;
    // Layout: the name count, then for each name its hash, its bytes and a NUL, all counts and
    // hashes as little-endian 32-bit values.
    put32(bytes, uint32_t(names.size()));
    for (const std::string &name : names) {
        put32(bytes, name_hash(name));
        bytes += name;
        bytes += '\0';
    }
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is called before ok is tested, so the file is closed even when the write fell short.
    return std::fclose(file) == 0 && ok;
}

} // namespace bench
