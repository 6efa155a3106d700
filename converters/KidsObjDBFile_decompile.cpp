// The object database to its XML document: the elements of the form, built
// as a TinyXML tree.
#include <memory>
#include <string>
#include <vector>

#include "converters/KidsObjDBFile.h"
#include "converters/KidsObjDBFile_blob_writer.h"
#include "converters/KidsObjDBFile_emit.h"

namespace {

// Builds the elements it receives as a TinyXML tree below parent, which
// owns each element as soon as it is started.
class DocumentSink : public KidsODBXmlSink {
public:
    explicit DocumentSink(TiXmlNode *parent) : parent_(parent) {}

    void Start(const char *tag) override
    {
        TiXmlElement *element = new TiXmlElement(tag);
        (open_.empty() ? parent_ : open_.back())->LinkEndChild(element);
        if (!first_)
            first_ = element;
        open_.push_back(element);
    }
    void Attribute(const char *name, const std::string &value) override
    {
        open_.back()->SetAttribute(name, value);
    }
    void Attribute(const char *name, int value) override { open_.back()->SetAttribute(name, value); }
    void End() override { open_.pop_back(); }

    // The first element started: the one the emitter was asked for.
    TiXmlElement *First() const { return first_; }

private:
    TiXmlNode *parent_;
    std::vector<TiXmlElement *> open_;
    TiXmlElement *first_ = nullptr;
};

} // namespace

// On their own, a column and an object write the blob files of their
// columns in the blob form themselves, before their elements are made.

TiXmlElement *KidsODBColumn::Decompile(TiXmlNode *parent, const std::string &object_name,
                                       const std::string &blob_dir) const
{
    KidsODBBlobWriter blob_writer(blob_dir, "");
    if (!blob_writer.WriteColumn(*this, object_name) || !blob_writer.Commit())
        return nullptr;
    KidsODBBlobPlan plan = blob_writer.Plan();
    DocumentSink sink(parent);
    kidsodb_emit_column(*this, plan, sink);
    return sink.First();
}

TiXmlElement *KidsODBObject::Decompile(TiXmlNode *parent, const std::string &blob_dir) const
{
    KidsODBBlobWriter blob_writer(blob_dir, "");
    if (!blob_writer.WriteObject(*this) || !blob_writer.Commit())
        return nullptr;
    KidsODBBlobPlan plan = blob_writer.Plan();
    DocumentSink sink(parent);
    kidsodb_emit_object(*this, plan, sink);
    return sink.First();
}

TiXmlDocument *KidsObjDBFile::Decompile() const
{
    // The blob files are written first and replaced together, once every
    // one of them is complete.
    KidsODBBlobWriter blob_writer(blob_dir, "");
    if (!blob_writer.WriteDatabase(*this))
        return nullptr;

    std::unique_ptr<TiXmlDocument> doc(new TiXmlDocument());
    doc->LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    DocumentSink sink(doc.get());
    KidsODBBlobPlan plan = blob_writer.Plan();
    kidsodb_emit_database(*this, plan, sink);
    if (!blob_writer.Commit())
        return nullptr;
    return doc.release();
}
