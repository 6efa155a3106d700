#ifndef CONVERTERS_KIDSOBJDBFILE_EMIT_H
#define CONVERTERS_KIDSOBJDBFILE_EMIT_H

// The one description of the object database's XML form, emitted element by
// element into a sink: a TinyXML document (Decompile) or a file written as
// it goes (DecompileToFile). Not for callers outside the object database's
// units.

#include <cstddef>
#include <string>

#include "common/utils/file_set.h"
#include "converters/KidsObjDBFile.h"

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

// The names of the blob files of one decompilation, in the order in which
// the document names them: the files of a set, as the writer of blob files
// made them (KidsODBBlobWriter), one for each column in the blob form.
class KidsODBBlobPlan {
public:
    // The first count files of set.
    KidsODBBlobPlan(const Utils::FileSet &set, size_t count) : set_(&set), count_(count) {}

    // The name of the next column in the blob form. Throws std::out_of_range
    // when the document names more blob files than were written, which would
    // be a fault of this program: the writer and the emitter take the same
    // columns, those of kidsodb_in_blob_file.
    const std::string &Next();

private:
    const Utils::FileSet *set_;
    size_t count_;
    size_t next_ = 0;
};

// The XML form of a column, an object or a whole database, as elements into
// sink. The "binary" texts of the columns in the blob form are the names of
// blob_plan, taken in order.
void kidsodb_emit_column(const KidsODBColumn &column, KidsODBBlobPlan &blob_plan, KidsODBXmlSink &sink);
void kidsodb_emit_object(const KidsODBObject &object, KidsODBBlobPlan &blob_plan, KidsODBXmlSink &sink);
void kidsodb_emit_database(const KidsObjDBFile &file, KidsODBBlobPlan &blob_plan, KidsODBXmlSink &sink);

#endif // CONVERTERS_KIDSOBJDBFILE_EMIT_H
