#ifndef CONVERTERS_KIDSOBJDBFILE_H
#define CONVERTERS_KIDSOBJDBFILE_H

// The KIDS object database (".kidsobjdb"): objects with a name, a version,
// a type or a parent, and typed columns of fixed-size rows. It loads from and
// saves to its binary form, and decompiles to and compiles from its XML form
// (".kidsobjdb.xml"), whose long byte columns live in ".bin" files in a blob
// directory beside the XML file. The XML form nests four levels deep
// (database, object, column, row) and writes at most four attributes on one
// element, far within what BaseFile accepts before parsing (kMaxXmlDepth,
// kMaxXmlAttributes).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <tinyxml.h>

#include "common/BaseFile.h"

// Column type codes. DO NOT CHANGE THESE VALUES: they are stored in the file.
// Codes 6, 7, 9, 11 and every code above 13 are invalid. Each valid code has
// its entry in kidsodb_column_types (KidsObjDBFile_columns.h).
enum KidsODBColumnType : uint32_t {
    KIDSODB_INT8 = 0,
    KIDSODB_UINT8 = 1,
    KIDSODB_INT16 = 2,
    KIDSODB_UINT16 = 3,
    KIDSODB_INT32 = 4,
    KIDSODB_UINT32 = 5,
    KIDSODB_FLOAT = 8,
    KIDSODB_VECTOR4 = 10,
    KIDSODB_VECTOR2 = 12,
    KIDSODB_VECTOR3 = 13,
};

// Row values. Each lies in memory exactly as one row lies in the file
// (little-endian, no gaps), so a whole column is read and written at once.
struct KidsODBValue8 {
    uint8_t value;
};
struct KidsODBValue16 {
    uint16_t value;
};
// A signed or unsigned integer, or the bits of a float.
struct KidsODBValue32 {
    uint32_t value;
};
struct KidsODBValue64 {
    float v[2];
};
struct KidsODBValue96 {
    float v[3];
};
struct KidsODBValue128 {
    float v[4];
};
static_assert(sizeof(KidsODBValue8) == 1, "row layout");
static_assert(sizeof(KidsODBValue16) == 2, "row layout");
static_assert(sizeof(KidsODBValue32) == 4, "row layout");
static_assert(sizeof(KidsODBValue64) == 8, "row layout");
static_assert(sizeof(KidsODBValue96) == 12, "row layout");
static_assert(sizeof(KidsODBValue128) == 16, "row layout");

// On-disk records, all fields little-endian 32-bit words.
struct KidsODBHeader {
    uint32_t magic;       // "_DOK"
    uint32_t version;     // four ASCII digits, units first
    uint32_t first_entry; // offset of the first entry; written as 28
    uint32_t platform;
    uint32_t num_objects;
    uint32_t name_file;
    uint32_t file_size; // low 32 bits of the whole file's size
};
struct KidsODBObjectEntry {
    uint32_t magic; // "IDOK"
    uint32_t version;
    uint32_t entry_size; // entry, column headers and rows, without padding
    uint32_t name;
    uint32_t type;
    uint32_t num_columns;
};
struct KidsODBParentEntry {
    uint32_t magic; // "RDOK"
    uint32_t version;
    uint32_t entry_size;
    uint32_t name;
    uint32_t parent_object_file;
    uint32_t parent_object;
    uint32_t num_columns;
};
struct KidsODBColumnHeader {
    uint32_t type;
    uint32_t num_rows;
    uint32_t name;
};
static_assert(sizeof(KidsODBHeader) == 28, "on-disk layout");
static_assert(sizeof(KidsODBObjectEntry) == 24, "on-disk layout");
static_assert(sizeof(KidsODBParentEntry) == 28, "on-disk layout");
static_assert(sizeof(KidsODBColumnHeader) == 12, "on-disk layout");

// The size of the binary file that a database makes, added up record by
// record in file order. The file's size, each entry's size and each row
// count are stored in 32-bit words, and every record is padded to 4 bytes:
// a file of at most kMaxFileSize bytes is the largest whose every field
// holds its value.
class KidsODBFileSize {
public:
    static constexpr uint64_t kMaxFileSize = 0xFFFFFFFC;

    // Adds the entry of an object and its column headers, starting its
    // record. False, with nothing added, when they would take the file past
    // kMaxFileSize.
    bool AddEntry(bool has_parent, uint64_t num_columns);
    // Adds bytes of rows to the current record. False, with nothing added,
    // when they would take the file past kMaxFileSize.
    bool AddRows(uint64_t bytes);
    // Ends the current record with its padding, which always fits.
    void EndRecord();
    // The most bytes of rows that can still be added.
    uint64_t Room() const { return kMaxFileSize - total_; }
    // The bytes counted so far; the header's alone at first.
    uint64_t Total() const { return total_; }

private:
    uint64_t total_ = sizeof(KidsODBHeader);
};

// What compiling one document keeps besides the database (a private part of
// the XML form).
class KidsODBCompileState;

// Keeps the blob file names of one decompilation unique: names are compared
// without letter case in every script (Unicode's simple upper case), as the
// folders of Windows and macOS compare them, so that a folder made on any
// system can move to any other. Claiming n names takes time linear in n.
class KidsODBBlobNames {
public:
    // Returns file_name, or file_name with "_2", "_3", ... before its ".bin"
    // (the first that is free) when that name (in any letter case) was handed
    // out before or taken(name) says it is not to be used; records it.
    std::string Claim(const std::string &file_name,
                      const std::function<bool(const std::string &)> &taken = nullptr);

private:
    std::unordered_set<std::string> used_;           // upper case
    std::unordered_map<std::string, unsigned> next_; // upper-case stem: the first suffix not yet tried
};

struct KidsODBColumn {
    uint32_t name = 0;
    uint32_t type = 0;
    std::vector<KidsODBValue8> values8;     // types 0, 1
    std::vector<KidsODBValue16> values16;   // types 2, 3
    std::vector<KidsODBValue32> values32;   // types 4, 5, 8
    std::vector<KidsODBValue64> values64;   // type 12
    std::vector<KidsODBValue96> values96;   // type 13
    std::vector<KidsODBValue128> values128; // type 10

    // Returns the length of the vector that belongs to the type; 0 for an
    // invalid type.
    size_t GetNumRows() const;

    // True when the column is a byte column written as one string: at least
    // 2 bytes, the last 0 and no other 0, and not the one column whose bytes
    // are never taken as a string.
    bool IsString() const;
    // True when the column is a byte column of at least 2 bytes that the
    // game holds as a list of strings (known by its name hash).
    bool IsStringArray() const;
    // True when the column is a byte column of more than 127 bytes.
    bool IsBlob() const;
    // Splits the bytes at every 0 into list (emptied first); bytes after the
    // last 0 are dropped. Returns the number of strings.
    size_t GetStringArray(std::vector<std::string> &list) const;

    // Appends a "Column" element to parent and returns it; null when a blob
    // file cannot be written. object_name is the object's name text, which
    // names its blob file: a column in the blob form writes it, replacing
    // the earlier one.
    TiXmlElement *Decompile(TiXmlNode *parent, const std::string &object_name,
                            const std::string &blob_dir) const;
    // Reads a "Column" element; false after a message. state, when given,
    // counts the column into the database's binary size, refusing it when
    // the file would grow too large, and keeps its blob file to be read with
    // the others, from the one blob folder, once the whole document is known
    // to fit; without it the column counts alone and its blob file is read
    // before this returns.
    bool Compile(const TiXmlElement *root, const std::string &blob_dir, KidsODBCompileState *state = nullptr);
};

struct KidsODBObject {
    uint32_t name = 0;
    uint32_t type = 0; // 0 for an object read from a parent entry
    uint32_t version = 0;
    uint32_t parent_object_file = 0;
    uint32_t parent_object = 0;
    bool has_parent = false;
    std::vector<KidsODBColumn> columns;

    // Appends an "Object" element to parent and returns it; null when the
    // blob file of one of its columns cannot be written (then none is
    // replaced).
    TiXmlElement *Decompile(TiXmlNode *parent, const std::string &blob_dir) const;
    // Reads an "Object" element; false after a message. state as for a
    // column.
    bool Compile(const TiXmlElement *root, const std::string &blob_dir, KidsODBCompileState *state = nullptr);
};

class KidsObjDBFile : public BaseFile {
public:
    KidsObjDBFile() = default;
    ~KidsObjDBFile() override = default;

    // Parses a whole ".kidsobjdb" file; false on damaged data (most faults
    // with a message). What was read stays in the object after a failure.
    bool Load(const uint8_t *buffer, size_t size) override;

    // Builds the XML document and writes its blob files; null when a blob
    // file cannot be written. The blob files are replaced together, only
    // once all of them are complete.
    TiXmlDocument *Decompile() const override;
    // Replaces the database by the document's content; false after a message.
    // A document whose database would not fit the binary form is refused at
    // the element that passes the limit, before any blob file is read.
    bool Compile(TiXmlDocument *doc, bool compile_flag = false) override;

    // Sets the blob directory from the XML path and writes the XML file with
    // its blob files. The file's bytes are those that BaseFile's operation
    // writes for the document of Decompile, and so are the blob files, the
    // messages and the result; but the text is written a piece at a time, so
    // that no more than a piece of it is in memory at once. The XML file and
    // its blob files are one set (Utils::FileSet): all are written first and
    // then put in place together. A failure leaves the earlier set as it
    // was, or, when an earlier file cannot be put back (the message says
    // so), a set that the next conversion completes from its record; a kill
    // at any moment leaves what the next conversion puts right. It begins
    // by taking the set (KidsODBSetGuard: its locks, then the recovery of
    // what a stopped run left of it) and holds it until it returns.
    bool DecompileToFile(const std::string &path, bool show_error = true, bool build_path = false) override;
    // Sets the blob directory from the XML path, takes the set as
    // DecompileToFile does, then runs BaseFile's operation of the same name
    // and returns its result.
    bool CompileFromFile(const std::string &path, bool show_error = true, bool compile_flag = false) override;

    // Returns a new[] buffer holding the whole binary file and its size, or
    // null (after a message for a column of invalid type or for a database
    // larger than the binary form holds).
    uint8_t *Save(size_t *size) override;

    // Empties the database: no objects, name_file 0, version 0, platform 10.
    // The blob directory stays.
    void Reset();

    // Order the objects by name hash, or by known name (known names first).
    void SortByHash();
    void SortByName();

    // Names-file loaders: each adds its entries to names_map (names.h), a
    // later entry for a hash replacing the earlier one, and prints
    // "Map loaded with %Id values.\n" with the map's size when it succeeds.

    // Reads a binary names file (such as "master.bin") whole. Returns false,
    // with the file reader's message, only when the file cannot be read.
    static bool LoadNamesFileBin(const std::string &path);
    // Adds the entries of size bytes of binary names file. A file cut short
    // keeps its complete entries and stops at the end of the data. Always
    // returns true.
    static bool LoadNamesFileBinBuf(const uint8_t *data, size_t size);
    // Reads a text names file. Returns false when it cannot be examined,
    // opened or read whole, or when LoadNamesFileBuf fails.
    static bool LoadNamesFile(const std::string &path);
    // Parses text names lines up to the first NUL. Returns false at the first
    // invalid hash text; the entries before it stay.
    static bool LoadNamesFileBuf(const char *text);

    std::vector<KidsODBObject> objects;
    uint32_t name_file = 0;
    uint32_t version = 0;
    uint32_t platform = 10;
    std::string blob_dir;
};

// Returns the folder of the blob files of an XML file, beside the file
// whatever the form of its path: the file's own folder as
// Platform::FolderPartLength splits it ("./" when the path has none) joined
// with the file name cut before the last occurrence of suffix (any letter
// case), or with "_BIN" appended to it, separators as NormalizePath makes
// them. A path from the root keeps its first separator as written ("/db",
// "\db" on the current drive's root). A folder that is a drive alone
// (Windows: "C:db.kidsobjdb.xml") is followed directly by that name
// ("C:db"), in the drive's current folder.
std::string kidsobjdb_blob_dir(const std::string &path, const std::string &suffix);

// Why the blob folder at blob_dir cannot hold blob files (a reason to print
// after "cannot be used: "); NULL when it can.
const char *kidsodb_blob_folder_refusal(const std::string &blob_dir);

// Returns the blob file name of a column: the object's and the column's name
// texts joined by "_" with ".bin", every character that cannot stand in a
// file name replaced by '_'; the hash texts when that would be too long.
std::string kidsobjdb_blob_file_name(const std::string &object_text, const std::string &column_text);

// True exactly for the names that kidsobjdb_blob_file_name can return for
// name texts (kidsobjdb_name_text), with or without the clash suffix that
// KidsODBBlobNames::Claim adds ("_2", "_3", ...), the same on every system.
// Names that cannot come from there are refused: characters it replaces,
// text that is not valid UTF-8, a device name before the first '.', an end
// other than ".bin" exactly, more than the 216 bytes it reaches at most.
bool kidsobjdb_is_blob_file_name(const std::string &name);

// Returns the text the XML form writes for a name hash: its name when the
// names table knows one that reads back to the same hash and survives XML,
// else "0x" and eight hexadecimal digits.
std::string kidsobjdb_name_text(uint32_t hash);

// True when TinyXML writes text in an attribute and reads it back byte for
// byte: valid UTF-8 without NUL and without "&#x".
bool kidsobjdb_xml_safe(const std::string &text);

// Comparators of the two sorts: true when a goes before b.
bool object_sort_by_hash(const KidsODBObject &a, const KidsODBObject &b);
bool object_sort_by_name(const KidsODBObject &a, const KidsODBObject &b);

#endif // CONVERTERS_KIDSOBJDBFILE_H
