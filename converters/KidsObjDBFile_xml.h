#ifndef CONVERTERS_KIDSOBJDBFILE_XML_H
#define CONVERTERS_KIDSOBJDBFILE_XML_H

// Shared by the units of the object database's XML form; not for callers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "common/platform/entry_lock.h"
#include "common/platform/folder.h"
#include "common/utils/file_set.h"
#include "common/utils/files.h"

#include "converters/KidsObjDBFile.h"
#include "converters/KidsObjDBFile_columns.h"

// The "Rows" element of a byte column: its one attribute and the text.
struct KidsODBRowsForm {
    bool used = false;               // false: one "Row" per byte
    const char *attribute = nullptr; // "value", "multi_str" or "binary"
    std::string text;                // "" for "binary": the file name is planned apart
};

// Makes the column's bytes (its rows) the count bytes at bytes.
void kidsodb_set_column_bytes(KidsODBColumn &column, const uint8_t *bytes, size_t count);

// Chooses the first "Rows" form that carries the bytes of a byte column
// exactly (string, string list, blob file). Writes nothing.
KidsODBRowsForm kidsodb_rows_form(const KidsODBColumn &column);

// The blob files of one decompilation: their names, planned once, in the
// order of the columns written in the blob form; next is the name the next
// such column takes.
struct KidsODBBlobPlan {
    std::vector<std::string> names;
    size_t next = 0;
};

// The blob files of one decompilation, written into a set of files with the
// XML file (main_path; "" for a set of blob files alone). A failure leaves
// every earlier file as it was, and removes again a blob folder made for
// the set and left empty.
class KidsODBBlobFiles {
public:
    KidsODBBlobFiles(const std::string &blob_dir, const std::string &main_path);
    ~KidsODBBlobFiles();

    // Adds every column written in the blob form, of the database, of the
    // object, or the column itself when it is, in the order of the document.
    // object_text is the name text of the column's object.
    void AddDatabase(const KidsObjDBFile &file);
    void AddObject(const KidsODBObject &object);
    void AddColumn(const KidsODBColumn &column, const std::string &object_text);

    // Plans the names of the blob files of the columns added and writes the
    // files into the blob folder (made when missing); false after a message.
    // With no column added, touches nothing.
    bool Write();
    // Puts the whole set in place; false after a message.
    bool Commit();

    KidsODBBlobPlan &Plan() { return plan_; }
    Utils::FileSet &Set() { return *set_; }

private:
    struct Blob {
        const KidsODBColumn *column;
        std::string file_name; // before clashes are settled
    };

    std::string blob_dir_;
    std::string main_path_;
    std::unique_ptr<Utils::FileSet> set_;
    std::vector<Blob> blobs_;
    KidsODBBlobPlan plan_;
};

// Reads the blob files of one document from its blob folder, which it opens
// once, at the first read, and never through a link.
class KidsODBBlobReader {
public:
    explicit KidsODBBlobReader(const std::string &blob_dir) : blob_dir_(blob_dir) {}

    // Reads the blob file name as Utils::ReadFolderEntry does (max_size 0
    // only measures it); line is the "Rows" element's, for messages. Failed
    // after a message also when the blob folder cannot be used, and when
    // name reaches a file of another name (on Windows its short name).
    Utils::EntryRead Read(const std::string &name, int line, uint64_t max_size, uint8_t **data,
                          uint64_t *size);
    // The path of the blob file name, for messages.
    std::string EntryPath(const std::string &name) const { return Utils::MakePathString(blob_dir_, name); }

private:
    std::string blob_dir_;
    Platform::Folder folder_;
};

// Keeps every other run off the set of one XML file (the XML file, its blob
// folder, its commit record) for as long as it lives: a decompile and a
// compile of the same set at once would mix it. The lock is a hidden file
// beside the XML file, let go by the system when a run ends in any way.
class KidsODBSetLock {
public:
    // Takes the lock of the set of the XML file at path; false after a
    // message when another run holds it. A lock that cannot be had for any
    // other reason lets the run go on without it.
    bool Take(const std::string &path);

private:
    Platform::EntryLock lock_;
};

// Puts right what a stopped conversion left of the set of the XML file at
// path, whose blob folder is blob_dir; false after a message (the record is
// then left as it is).
bool kidsodb_recover_blob_set(const std::string &path, const std::string &blob_dir);

// Receives the XML form of a database as elements in document order: each
// element is started, given its attributes in the order they are written,
// then its child elements, then ended.
class KidsODBXmlSink {
public:
    virtual ~KidsODBXmlSink() = default;
    virtual void Start(const char *tag) = 0;
    virtual void Attribute(const char *name, const std::string &value) = 0;
    virtual void Attribute(const char *name, int value) = 0;
    virtual void End() = 0;
    // A "Row" element whose one attribute "value" is value, the most common
    // element by far: Start, Attribute and End unless a sink knows better.
    virtual void Row(const std::string &value);
};

// The XML form of a column, an object or a whole database, as elements into
// sink. The "binary" texts of the columns in the blob form are the names of
// blob_plan, taken in order.
void kidsodb_emit_column(const KidsODBColumn &column, KidsODBBlobPlan &blob_plan, KidsODBXmlSink &sink);
void kidsodb_emit_object(const KidsODBObject &object, KidsODBBlobPlan &blob_plan, KidsODBXmlSink &sink);
void kidsodb_emit_database(const KidsObjDBFile &file, KidsODBBlobPlan &blob_plan, KidsODBXmlSink &sink);

// What compiling one document keeps besides the database: the size of the
// binary file that the database will make, counted element by element so
// that a document the binary form cannot hold is refused at the element
// that passes the limit; and its blob files, which are only measured as
// their elements are read, and read once the whole document is known to
// fit. A blob file named again and again counts each time, and none is read
// when the sizes alone tell that the database would not fit.
class KidsODBCompileState {
public:
    // blob_dir: the folder of the document's blob files.
    explicit KidsODBCompileState(const std::string &blob_dir) : blob_reader_(blob_dir) {}

    // Starts the record of an object: its entry and column headers. False
    // after a message naming the object when they do not fit.
    bool BeginObject(const TiXmlElement *element, const std::string &object_text, bool has_parent,
                     uint64_t num_columns);
    // Counts bytes of rows of the column named column_text, read from
    // element ("Row" or "<Rows>" in the message). False after a message
    // naming the element, the column and the object when they do not fit.
    bool AddRows(const char *tag, const TiXmlElement *element, const std::string &column_text,
                 uint64_t bytes);
    // Ends the record of the object.
    void EndObject() { size_.EndRecord(); }

    // Measures the blob file name of the blob folder, named by the "Rows"
    // element at line, and counts it for column, whose bytes it becomes in
    // ReadBlobFiles. False after a message when it cannot be read or does
    // not fit.
    bool AddBlobFile(KidsODBColumn &column, const std::string &name, int line,
                     const std::string &column_text);
    // Reads every blob file counted into its column. False after a message.
    bool ReadBlobFiles();

private:
    struct BlobFile {
        KidsODBColumn *column;
        std::string name;
        int line;
        std::string object_text;
        std::string column_text;
        uint64_t size; // as measured
    };

    KidsODBFileSize size_;
    std::string object_text_;
    std::vector<BlobFile> blob_files_;
    KidsODBBlobReader blob_reader_;
};

// Reads a "Rows" element into column; false after a message. The bytes of a
// blob file are left to state: the column stays empty until
// state.ReadBlobFiles.
bool kidsodb_read_rows_element(KidsODBColumn &column, const TiXmlElement *rows, KidsODBCompileState &state,
                               const std::string &column_text);

#endif // CONVERTERS_KIDSOBJDBFILE_XML_H
