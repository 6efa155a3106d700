#ifndef CONVERTERS_KIDSOBJDBFILE_BLOB_WRITER_H
#define CONVERTERS_KIDSOBJDBFILE_BLOB_WRITER_H

// The writing of a decompilation's blob files, as one set of files with its
// XML file. Not for callers outside the object database's units.

#include <cstddef>
#include <memory>
#include <string>

#include "common/utils/file_set.h"
#include "converters/KidsObjDBFile.h"
#include "converters/KidsObjDBFile_emit.h"

// Writes the blob files of the columns in the blob form (kidsodb_in_blob_file)
// as new files of a set (Utils::FileSet) whose main file is the XML file, and
// puts them in place with it. A failure leaves every earlier file as it was,
// and removes again a blob folder made for the set and left empty.
class KidsODBBlobWriter {
public:
    // blob_dir: the blob folder; main_path: the XML file, or "" for a set of
    // blob files alone.
    KidsODBBlobWriter(const std::string &blob_dir, const std::string &main_path);

    // Writes the blob files of the database, of the object, or of the column
    // (whose object's name text is object_text), in document order, naming
    // each as KidsODBBlobNames says. The blob folder is made when missing,
    // and not touched when no column is in the blob form. False after a
    // message.
    bool WriteDatabase(const KidsObjDBFile &file);
    bool WriteObject(const KidsODBObject &object);
    bool WriteColumn(const KidsODBColumn &column, const std::string &object_text);

    // The names of the blob files written, for the emitter.
    KidsODBBlobPlan Plan() const { return KidsODBBlobPlan(*set_, written_); }

    // The set, into which the XML file is written before Commit.
    Utils::FileSet &Set() { return *set_; }

    // Puts the whole set in place; false after a message that says whether
    // the earlier set stands. Memory that runs out once files have begun to
    // move throws std::bad_alloc after the message that the next conversion
    // completes the new set.
    bool Commit();

private:
    // Says that the earlier files could not all be put back.
    void ReportHalfWay() const;
    // Adds the set's folders, before its first file; false after a message.
    bool Begin(const std::string &first_name);
    bool Write(const KidsODBColumn &column, const std::string &object_text);

    std::string blob_dir_;
    std::string main_path_;
    std::unique_ptr<Utils::FileSet> set_;
    KidsODBBlobNames names_;
    int folder_ = -1;    // the blob folder in the set, once begun
    size_t written_ = 0; // blob files written, the first files of the set
};

#endif // CONVERTERS_KIDSOBJDBFILE_BLOB_WRITER_H
