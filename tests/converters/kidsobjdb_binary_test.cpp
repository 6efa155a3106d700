// The object database's binary reader and writer, and its two sorts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "converters/KidsObjDBFile.h"
#include "converters/kidsobjdb_fixtures.h"
#include "converters/names.h"
#include "support/sample_files.h"

using namespace odb_test;

namespace {

// Every message from a failing load starts with this signature, so the fault table below holds
// only the text that follows it.
const std::string kLoad = "virtual bool KidsObjDBFile::Load(const uint8_t*, size_t): ";

// One object with a 16-bit column of two rows and a byte column of one row:
// record at 28, entry 24 bytes, headers 24 bytes, rows 4 + 1 bytes, 3 pad.
std::string SmallFile()
{
    // The builder takes the object count, the four version bytes, the platform and the name-file
    // hash, in the order the empty-database test checks them. The four row bytes are the two
    // uint16 rows 0x0201 and 0x0403, little-endian. The 81 bytes round up to 84.
    return OdbBuilder(1, kVersion0, 10, 0xAABBCCDD)
        .Object(0x11, 0x22, 2)
        .Column(KIDSODB_UINT16, 2, 0x33)
        .Column(KIDSODB_INT8, 1, 0x44)
        .Rows(std::string("\x01\x02\x03\x04", 4) + "\xFF")
        .End()
        .Bytes();
}

TEST(KidsObjDBLoad, RefusesSilentlyWhatIsNoDatabase)
{
    std::string good = OdbBuilder(0).Bytes();
    std::string offset_past_end = good;
    offset_past_end.replace(8, 4, U32(29));
    // The header is 28 bytes, so 27 is too short. The first four bytes must read _DOK. The word at
    // offset 8, the first record's offset, is 28 in the good file, and 29 points past its end.
    // None of these cases prints anything.
    const std::string cases[] = {"", good.substr(0, 27), "_DOX" + good.substr(4), offset_past_end};
    for (const std::string &bytes : cases) {
        KidsObjDBFile file;
        LoadResult r = Load(file, bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "");
    }
}

TEST(KidsObjDBLoad, EmptyDatabaseLoadsAndSavesAsItsHeader)
{
    KidsObjDBFile file;
    std::string bytes = OdbBuilder(0, 0x30303031 /* "1000" */, 7, 0x12345678).Bytes();
    LoadResult r = Load(file, bytes);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.out, "0 objects read.\n");
    // The version bytes are decimal digits, least significant first, so "1000" reads as 1.
    EXPECT_EQ(file.version, 1u);
    EXPECT_EQ(file.platform, 7u);
    EXPECT_EQ(file.name_file, 0x12345678u);
    // With no records the file is its header alone. Both the record offset at 8 and the size field
    // at 24 come out as 28, the zero at 16 is the object count, and the name file sits at 20.
    EXPECT_EQ(Save(file),
              "_DOK" + std::string("1000") + U32(28) + U32(7) + U32(0) + U32(0x12345678) + U32(28));
}

TEST(KidsObjDBLoad, ReadsRecordsAndWritesThemBack)
{
    KidsObjDBFile file;
    std::string bytes = SmallFile();
    LoadResult r = Load(file, bytes);
    ASSERT_TRUE(r.ok) << r.err;
    EXPECT_EQ(r.out, "1 objects read.\n");
    ASSERT_EQ(file.objects.size(), 1u);
    const KidsODBObject &object = file.objects[0];
    EXPECT_EQ(object.name, 0x11u);
    EXPECT_EQ(object.type, 0x22u);
    EXPECT_FALSE(object.has_parent);
    ASSERT_EQ(object.columns.size(), 2u);
    ASSERT_EQ(object.columns[0].values16.size(), 2u);
    // The second pair of row bytes, 03 04, read little-endian.
    EXPECT_EQ(object.columns[0].values16[1].value, 0x0403);
    ASSERT_EQ(object.columns[1].values8.size(), 1u);
    EXPECT_EQ(object.columns[1].values8[0].value, 0xFF);
    // 28 header + 24 entry + two 12-byte column headers + 5 row bytes + 3 padding bytes make 84.
    EXPECT_EQ(bytes.size(), 28u + 24 + 24 + 5 + 3);
    EXPECT_EQ(Save(file), bytes);
}

TEST(KidsObjDBLoad, WritesDamagedLayoutInCanonicalForm)
{
    std::string canonical = SmallFile();
    // The record moved to 32 behind 4 stray bytes, padding not zero, both
    // size fields wrong.
    std::string damaged = canonical.substr(0, 28) + "junk" + canonical.substr(28);
    // Points the header at the record's new place, 4 bytes later.
    damaged.replace(8, 4, U32(32));
    // The file size field: load accepts a wrong value, and save writes the computed size.
    damaged.replace(24, 4, U32(5));
    damaged.replace(32 + 8, 4, U32(999));
    // Padding is skipped on load and written back as zeros.
    damaged.replace(damaged.size() - 3, 3, "xyz");
    KidsObjDBFile file;
    ASSERT_TRUE(Load(file, damaged).ok);
    EXPECT_EQ(Save(file), canonical);

    // A last record that ends exactly at the end of the data, unpadded.
    std::string unpadded = canonical.substr(0, canonical.size() - 3);
    KidsObjDBFile file2;
    // Load accepts a last record without its padding; save pads it to a multiple of 4.
    ASSERT_TRUE(Load(file2, unpadded).ok);
    EXPECT_EQ(Save(file2), canonical);
}

TEST(KidsObjDBLoad, ParentEntryAndVersionDigits)
{
    // 0x2 and 0x3 come back as the parent object file and parent object, 0 as the type, and "1000"
    // as version 1.
    std::string bytes = OdbBuilder(2, 0x31323334 /* "4321" */)
                            .Parent(0x1, 0x2, 0x3, 0, 0x30303031)
                            .End()
                            .Object(0x4, 0x5, 0, 0x41414141 /* "AAAA" */)
                            .End()
                            .Bytes();
    KidsObjDBFile file;
    ASSERT_TRUE(Load(file, bytes).ok);
    EXPECT_EQ(file.version, 1234u);
    ASSERT_EQ(file.objects.size(), 2u);
    EXPECT_TRUE(file.objects[0].has_parent);
    EXPECT_EQ(file.objects[0].type, 0u);
    EXPECT_EQ(file.objects[0].version, 1u);
    EXPECT_EQ(file.objects[0].parent_object_file, 2u);
    EXPECT_EQ(file.objects[0].parent_object, 3u);
    // A version whose bytes are not all digits reads as all ones.
    EXPECT_EQ(file.objects[1].version, 0xFFFFFFFFu);

    std::string expected = bytes;
    // The parent entry is 28 bytes, so the second record starts at 56 and its version word is 4
    // bytes in. Save writes the all-ones version back as FF bytes, not as "AAAA".
    expected.replace(28 + 28 + 4, 4, U32(0xFFFFFFFF)); // "AAAA" comes back as FF FF FF FF
    EXPECT_EQ(Save(file), expected);

    file.version = 10000; // above four digits
    // 10000 has five digits, so save writes the version word as all ones.
    EXPECT_EQ(Save(file).substr(4, 4), U32(0xFFFFFFFF));
}

struct FaultCase {
    const char *name;
    std::string bytes;
    std::string err; // without the signature prefix; "" for a silent failure
};

std::vector<FaultCase> FaultCases()
{
    std::vector<FaultCase> cases;
    // Second record at 0x40: entry 24 bytes and one column header after 28.
    std::string two = OdbBuilder(2).Object(1, 2, 1).Column(KIDSODB_INT32, 0, 3).End().data;
    cases.push_back(
        {"unknown_signature", two + "XDOK" + std::string(20, '\0'), "Unknown entry signature at 0x40\n"});
    // Nothing follows the first record, so reading the second entry fails.
    cases.push_back({"entry_missing", two, "Failed to read entry\n"});
    // 23 bytes, one fewer than a plain entry needs.
    cases.push_back({"entry_cut", two + "IDOK" + std::string(19, '\0'), "Failed to read entry\n"});
    // 24 bytes satisfy a plain entry but not a parent entry of 28, hence the second message.
    cases.push_back(
        {"parent_entry_cut", two + "RDOK" + std::string(20, '\0'), "Failed to read entry (2).\n"});

    // The first column header is appended in full (int32, no rows, name 9). Each case then writes
    // the second header, or part of it, at 0x40.
    std::string entry = OdbBuilder(1).Object(1, 2, 2).data; // headers at 0x34 and 0x40
    // None of these codes is in the column type table.
    for (uint32_t type : {6u, 7u, 9u, 11u, 14u, 0xFFFFFFFFu}) {
        char text[80];
        snprintf(text, sizeof(text), "Unknown column type 0x%x (in column at 0x40).\n", type);
        cases.push_back({"bad_type", entry + U32(4) + U32(0) + U32(9) + U32(type) + U32(0) + U32(9), text});
    }
    cases.push_back({"cut_in_type", entry + U32(4) + U32(0) + U32(9) + "\x01",
                     "Failed to read column type (in column at 0x40).\n"});
    cases.push_back({"cut_in_rows", entry + U32(4) + U32(0) + U32(9) + U32(4),
                     "Failed to read num of rows (in column at 0x40).\n"});
    cases.push_back({"cut_in_name", entry + U32(4) + U32(0) + U32(9) + U32(4) + U32(1) + "ab",
                     "Failed to read coluumn name (in column at 0x40).\n"});
    // The type check of the second header comes before any row is read.
    cases.push_back({"bad_type_before_rows", entry + U32(4) + U32(5) + U32(9) + U32(7) + U32(0) + U32(9),
                     "Unknown column type 0x7 (in column at 0x40).\n"});
    // Both headers are whole, but the rows need 2 × 4 + 1 × 4 = 12 bytes and only 4 follow. This
    // fault fails without a message.
    cases.push_back(
        {"rows_cut", entry + U32(4) + U32(2) + U32(9) + U32(1) + U32(1) + U32(9) + U32(1) + "abcd", ""});

    // Counts far beyond the data: refused without sizing anything for them.
    cases.push_back(
        {"huge_object_count", OdbBuilder(0xFFFFFFFF).Object(1, 2, 0).End().data, "Failed to read entry\n"});
    // Only the first of 0xFFFFFFFF headers is present; the second, at 0x40, has no type word.
    cases.push_back({"huge_column_count", OdbBuilder(1).Object(1, 2, 0xFFFFFFFF).Column(4, 0, 1).data,
                     "Failed to read column type (in column at 0x40).\n"});
    // 0xFFFFFFFF rows of 16 bytes go far beyond the data, and the load refuses them silently.
    cases.push_back(
        {"huge_row_count", OdbBuilder(1).Object(1, 2, 1).Column(KIDSODB_VECTOR4, 0xFFFFFFFF, 1).data, ""});
    // Three int16 rows need 6 bytes; 5 are given.
    cases.push_back(
        {"rows_exceed_by_one", OdbBuilder(1).Object(1, 2, 1).Column(KIDSODB_INT16, 3, 1).data + "12345", ""});
    return cases;
}

TEST(KidsObjDBLoad, FaultsFailWithTheirMessage)
{
    for (const FaultCase &c : FaultCases()) {
        SCOPED_TRACE(c.name);
        KidsObjDBFile file;
        LoadResult r = Load(file, c.bytes);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.out, "");
        // Empty expected text means nothing may be printed at all; otherwise the signature prefix
        // is added.
        EXPECT_EQ(r.err, c.err.empty() ? "" : kLoad + c.err);
    }
}

TEST(KidsObjDBSave, InvalidColumnTypeFails)
{
    KidsObjDBFile file;
    file.objects.resize(1);
    file.objects[0].columns.resize(1);
    // 9 is not in the column type table, so the save refuses the whole file and prints its own
    // message.
    file.objects[0].columns[0].type = 9;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Save(file), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "virtual uint8_t* KidsObjDBFile::Save(size_t*): "
                                                      "Internal error, type 0x9 not handled in save code.\n");
}

TEST(KidsODBFileSize, LargestFileHoldsEveryFieldIn32Bits)
{
    const uint64_t kGiB4 = uint64_t(1) << 32;
    // One object of one column: 28 + 24 + 12 bytes before its rows. Rows
    // ending the file at these offsets, before its padding:
    struct Case {
        uint64_t end;
        bool fits;
    } cases[] = {
        {kGiB4 - 8, true}, {kGiB4 - 4, true}, {kGiB4 - 3, false}, {kGiB4 - 1, false}, {kGiB4, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.end);
        KidsODBFileSize size;
        EXPECT_EQ(size.Total(), 28u);
        ASSERT_TRUE(size.AddEntry(false, 1));
        // 28 header + 24 entry + 12 for the one column header.
        ASSERT_EQ(size.Total(), 64u);
        EXPECT_EQ(size.AddRows(c.end - 64), c.fits);
        size.EndRecord();
        EXPECT_EQ(size.Total(), c.fits ? c.end : 64u); // refused rows add nothing
        EXPECT_LE(size.Total(), 0xFFFFFFFFu);
    }

    // A file at the limit takes no further entry, not even one without
    // columns; counts too large for any memory do not wrap.
    KidsODBFileSize full;
    ASSERT_TRUE(full.AddEntry(true, 0));
    // A parent entry adds 28, not 24.
    EXPECT_EQ(full.Total(), 56u);
    // Room fills the file exactly to the largest aligned size, 4 GiB − 4.
    ASSERT_TRUE(full.AddRows(full.Room()));
    full.EndRecord();
    EXPECT_EQ(full.Total(), kGiB4 - 4);
    // Even a column-less entry needs 24 bytes, and no byte is left.
    EXPECT_FALSE(full.AddEntry(false, 0));
    EXPECT_FALSE(full.AddRows(1));
    KidsODBFileSize empty;
    // Twelve header bytes times 2^62 columns exceeds 64 bits; it is refused instead of wrapping to
    // a small total.
    EXPECT_FALSE(empty.AddEntry(false, uint64_t(1) << 62));
    EXPECT_FALSE(empty.AddRows(~uint64_t(0)));
    // Refused additions leave the total at the bare header.
    EXPECT_EQ(empty.Total(), 28u);
}

TEST(KidsODBFileSize, CountsWhatSaveWrites)
{
    KidsObjDBFile file;
    LoadResult r = Load(file, testing_support::sample_db::Database());
    ASSERT_TRUE(r.ok) << r.err;
    // Rows of every width, ending on every byte of the padding.
    for (uint32_t bytes = 0; bytes < 4; bytes++) {
        KidsODBObject object;
        // Parent and plain entries alternate, so both entry sizes are counted.
        object.has_parent = bytes % 2 != 0;
        object.columns.resize(3);
        object.columns[0].type = KIDSODB_INT8;
        object.columns[0].values8.resize(bytes);
        object.columns[1].type = KIDSODB_VECTOR3;
        object.columns[1].values96.resize(bytes);
        object.columns[2].type = KIDSODB_INT16;
        object.columns[2].values16.resize(1);
        file.objects.push_back(object);
    }
    KidsODBFileSize size;
    for (const KidsODBObject &object : file.objects) {
        // The tally follows Save's order: entry, then rows per column, then padding when the
        // record ends.
        ASSERT_TRUE(size.AddEntry(object.has_parent, object.columns.size()));
        for (const KidsODBColumn &column : object.columns)
            ASSERT_TRUE(size.AddRows(column.values8.size() + column.values16.size() * 2 +
                                     column.values32.size() * 4 + column.values64.size() * 8 +
                                     column.values96.size() * 12 + column.values128.size() * 16));
        size.EndRecord();
    }
    EXPECT_EQ(size.Total(), Save(file).size());
}

TEST(KidsObjDBFile, ResetEmptiesButKeepsBlobDirectory)
{
    KidsObjDBFile file;
    EXPECT_EQ(file.name_file, 0u);
    EXPECT_EQ(file.version, 0u);
    EXPECT_EQ(file.platform, 10u);
    file.objects.resize(3);
    file.version = 5;
    file.platform = 1;
    file.name_file = 9;
    file.blob_dir = "x";
    // Reset brings back the defaults checked above (version 0, platform 10, name file 0) and
    // clears the objects, but blob_dir is left as it was.
    file.Reset();
    EXPECT_TRUE(file.objects.empty());
    EXPECT_EQ(file.version, 0u);
    EXPECT_EQ(file.platform, 10u);
    EXPECT_EQ(file.name_file, 0u);
    EXPECT_EQ(file.blob_dir, "x");
}

// Lists the object names in their current order, so a sort's result compares as one vector.
std::vector<uint32_t> Names(const KidsObjDBFile &file)
{
    std::vector<uint32_t> names;
    for (const KidsODBObject &object : file.objects)
        names.push_back(object.name);
    return names;
}

TEST(KidsObjDBSort, ByHashAndByKnownName)
{
    // Hashes chosen away from any real name; the table is process-wide.
    names_map[0x5EED0001] = "beta";
    names_map[0x5EED0002] = "alpha";
    names_map[0x5EED0003] = "alphabet";
    names_map[0x5EED0004] = "Zulu"; // 'Z' sorts before lower case
    KidsObjDBFile file;
    for (uint32_t name : {0x5EED0FFFu, 0x5EED0001u, 0x5EED0003u, 0x00000007u, 0x5EED0002u, 0x5EED0004u}) {
        KidsODBObject object;
        object.name = name;
        file.objects.push_back(object);
    }
    file.SortByName();
    // Objects with a known name come first, ordered by bytes, so a prefix comes before its
    // extensions. 0x7 and 0x5EED0FFF, which got no entry above, follow in hash order.
    EXPECT_EQ(Names(file), (std::vector<uint32_t>{0x5EED0004, 0x5EED0002, 0x5EED0003, 0x5EED0001, 0x00000007,
                                                  0x5EED0FFF}));
    file.SortByHash();
    // Sorting by hash is plain numeric order and ignores the names.
    EXPECT_EQ(Names(file), (std::vector<uint32_t>{0x00000007, 0x5EED0001, 0x5EED0002, 0x5EED0003, 0x5EED0004,
                                                  0x5EED0FFF}));

    KidsObjDBFile empty;
    // Both sorts accept a file with no objects.
    empty.SortByName();
    empty.SortByHash();
    EXPECT_TRUE(empty.objects.empty());
}

} // namespace
