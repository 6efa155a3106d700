// The XML compile path of every file (BaseFile::CompileFromFile: the nesting
// check, TinyXML's parser) and the attribute and parameter readers a Compile
// uses (common/utils/xml_attributes.h, xml_params.h, base64.h). The input is
// written as an XML file and compiled by a file object whose Compile runs
// every reader on every element, under the names the document itself uses.
// Values that read must read back the same after the matching writer, and
// no document that CompileFromFile should refuse reaches the Compile.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "common/BaseFile.h"
#include "common/utils/base64.h"
#include "common/utils/xml_attributes.h"
#include "common/utils/xml_params.h"
#include "fuzz/fuzz_support.h"

namespace {

// Compares bit patterns rather than values, so a NaN matches itself and -0 differs from +0; a
// count of zero returns true without calling memcmp, so the empty data pointer of an empty vector
// is never passed to it.
bool same_bits(const float *a, const float *b, size_t count)
{
    return count == 0 || std::memcmp(a, b, count * sizeof(float)) == 0;
}

// Runs every attribute reader on the attribute name of elem, under each integer width and as
// lists; no value read is checked, so only the parsing itself is exercised.
void read_attributes(const TiXmlElement *elem, const char *name)
{
    std::string text;
    Utils::ReadAttrString(elem, name, text);
    uint32_t u32;
    uint64_t u64;
    uint16_t u16;
    uint8_t u8;
    int32_t s32;
    int16_t s16;
    int8_t s8;
    float f;
    Utils::ReadAttrUnsigned(elem, name, &u32);
    Utils::ReadAttrUnsigned(elem, name, &u64);
    Utils::ReadAttrUnsigned(elem, name, &u16);
    Utils::ReadAttrUnsigned(elem, name, &u8);
    Utils::ReadAttrSigned(elem, name, &s32);
    Utils::ReadAttrSigned(elem, name, &s16);
    Utils::ReadAttrSigned(elem, name, &s8);
    Utils::ReadAttrFloat(elem, name, &f);

    std::vector<std::string> strings;
    Utils::ReadAttrMultipleStrings(elem, name, strings);
    std::vector<uint8_t> bytes;
    Utils::ReadAttrMultipleUnsigned(elem, name, bytes);
    std::vector<int32_t> ints;
    Utils::ReadAttrMultipleSigned(elem, name, ints);
    std::vector<float> floats;
    Utils::ReadAttrMultipleFloats(elem, name, floats);

    // The fixed-count readers are given arrays of exactly the count passed, four here.
    uint8_t fixed_bytes[4];
    int32_t fixed_ints[4];
    float fixed_floats[4];
    Utils::ReadAttrMultipleUnsigned(elem, name, fixed_bytes, 4);
    Utils::ReadAttrMultipleSigned(elem, name, fixed_ints, 4);
    Utils::ReadAttrMultipleFloats(elem, name, fixed_floats, 4);
}

// Reads the parameter name of elem with every reader; what reads is written
// as a parameter of a scratch element and must read back the same.
void read_params(const TiXmlElement *elem, const char *name)
{
    // Each value that reads is written back under its own name on this element, so the round trips
    // of one call never overwrite each other.
    TiXmlElement scratch("Scratch");
    std::string text;
    if (Utils::GetParamString(elem, name, text)) {
        Utils::WriteParamString(&scratch, "s", text);
        std::string again;
        FUZZ_CHECK(Utils::ReadParamString(&scratch, "s", again) && again == text);
    }
    uint32_t u32;
    if (Utils::GetParamUnsigned(elem, name, &u32)) {
        // The last argument follows the value's low bit, so across inputs both settings of the
        // writer's flag are round-tripped.
        Utils::WriteParamUnsigned(&scratch, "u32", u32, u32 & 1);
        uint32_t again;
        FUZZ_CHECK(Utils::ReadParamUnsigned(&scratch, "u32", &again) && again == u32);
    }
    uint64_t u64;
    if (Utils::GetParamUnsigned(elem, name, &u64)) {
        Utils::WriteParamUnsigned(&scratch, "u64", u64, u64 & 1);
        uint64_t again;
        FUZZ_CHECK(Utils::ReadParamUnsigned(&scratch, "u64", &again) && again == u64);
    }
    // The 16- and 8-bit readers are only run, with no write-back.
    uint16_t u16;
    uint8_t u8;
    Utils::GetParamUnsigned(elem, name, &u16);
    Utils::GetParamUnsigned(elem, name, &u8);
    int32_t s32;
    if (Utils::GetParamSigned(elem, name, &s32)) {
        Utils::WriteParamSigned(&scratch, "s32", s32);
        int32_t again;
        FUZZ_CHECK(Utils::ReadParamSigned(&scratch, "s32", &again) && again == s32);
    }
    float f;
    if (Utils::GetParamFloat(elem, name, &f)) {
        Utils::WriteParamFloat(&scratch, "f", f);
        float again;
        // Compared by bits so that a NaN that reads must also come back as the same NaN.
        FUZZ_CHECK(Utils::ReadParamFloat(&scratch, "f", &again) && same_bits(&again, &f, 1));
    }
    uint8_t guid[16];
    if (Utils::GetParamGUID(elem, name, guid)) {
        Utils::WriteParamGUID(&scratch, "g", guid);
        uint8_t again[16];
        FUZZ_CHECK(Utils::ReadParamGUID(&scratch, "g", again) && std::memcmp(again, guid, 16) == 0);
    }
    bool flag;
    Utils::ReadParamBoolean(elem, name, &flag);
    // Tries several parameter names in one call; "value" and "x" are fixed names alongside the one
    // the document uses.
    Utils::GetParamUnsignedWithMultipleNames(elem, &u32, "value", name, "x");
    Utils::GetParamUnsignedWithMultipleNames(elem, &u16, "value", name);
    Utils::GetParamFloatWithMultipleNames(elem, &f, "value", name, "x", "y", "z");

    std::vector<std::string> strings;
    Utils::GetParamMultipleStrings(elem, name, strings);
    std::vector<uint8_t> list8;
    std::vector<uint16_t> list16;
    std::vector<uint32_t> list32;
    Utils::GetParamMultipleUnsigned(elem, name, list8);
    Utils::GetParamMultipleUnsigned(elem, name, list16);
    if (Utils::GetParamMultipleUnsigned(elem, name, list32)) {
        // The writer's flag comes from the first element's low bit, and is false for an empty
        // list.
        Utils::WriteParamMultipleUnsigned(&scratch, "l32", list32, !list32.empty() && (list32[0] & 1));
        std::vector<uint32_t> again;
        FUZZ_CHECK(Utils::ReadParamMultipleUnsigned(&scratch, "l32", again) && again == list32);
    }
    std::vector<float> floats;
    // Floats are checked for size first, since same_bits compares only the count it is given.
    if (Utils::GetParamMultipleFloats(elem, name, floats)) {
        Utils::WriteParamMultipleFloats(&scratch, "lf", floats);
        std::vector<float> again;
        FUZZ_CHECK(Utils::ReadParamMultipleFloats(&scratch, "lf", again) && again.size() == floats.size() &&
                   same_bits(again.data(), floats.data(), floats.size()));
    }
    uint8_t fixed8[3];
    uint16_t fixed16[3];
    uint32_t fixed32[3];
    float fixed_floats[3];
    Utils::GetParamMultipleUnsigned(elem, name, fixed8, 3);
    Utils::GetParamMultipleUnsigned(elem, name, fixed16, 3);
    Utils::GetParamMultipleUnsigned(elem, name, fixed32, 3);
    Utils::GetParamMultipleFloats(elem, name, fixed_floats, 3);

    uint64_t blob_size = 0;
    std::unique_ptr<uint8_t[]> blob(Utils::GetParamBlob(elem, name, &blob_size));
    // A null blob means the parameter did not read as a blob, so there is nothing to round-trip.
    if (blob) {
        // Through printed text and TinyXML's parser, as a file would carry it.
        TiXmlElement holder("Holder");
        // Unlike the other round trips, the blob goes through printed text and a fresh parse, so
        // the printer's escaping and TinyXML's reader are both on its path.
        Utils::WriteParamBlob(&holder, "b", blob.get(), blob_size);
        TiXmlPrinter printer;
        holder.Accept(&printer);
        TiXmlDocument document;
        document.Parse(printer.CStr());
        FUZZ_CHECK(!document.Error() && document.RootElement());
        uint64_t size_again = 0;
        std::unique_ptr<uint8_t[]> again(Utils::ReadParamBlob(document.RootElement(), "b", &size_again));
        // With a zero size the memcmp is skipped, but a non-null buffer is still required.
        FUZZ_CHECK(again && size_again == blob_size &&
                   (blob_size == 0 || std::memcmp(again.get(), blob.get(), blob_size) == 0));
    }
}

// Reads every element below the root; depth is elem's level. No document
// past the limits of CompileFromFile may reach a Compile.
void visit(const TiXmlElement *elem, int depth)
{
    // The root is visited at depth 1, so a document nested kMaxXmlDepth levels deep is the deepest
    // allowed here.
    FUZZ_CHECK(depth <= BaseFile::kMaxXmlDepth);
    int attributes = 0;
    for (const TiXmlAttribute *attr = elem->FirstAttribute(); attr; attr = attr->Next()) {
        read_attributes(elem, attr->Name());
        attributes++;
    }
    // Counts every attribute on elem; a count past kMaxXmlAttributes means CompileFromFile let an
    // element through that its limit should have stopped.
    FUZZ_CHECK(attributes <= BaseFile::kMaxXmlAttributes);
    // Also reads "value", which most elements lack, so the readers' missing-attribute path runs on
    // every element.
    read_attributes(elem, "value");

    // first is declared outside the loop, so each GetElemCount call receives whatever the previous
    // call left in it.
    const TiXmlElement *first = nullptr;
    for (const TiXmlElement *child = elem->FirstChildElement(); child; child = child->NextSiblingElement()) {
        Utils::GetElemCount(elem, child->Value(), &first);
        // Parameters are child elements of elem, so each child's own name is read as a parameter
        // of its parent.
        read_params(elem, child->Value());
        // Recursion depth is bounded only because CompileFromFile refuses deeper documents before
        // Compile runs.
        visit(child, depth + 1);
    }
}

class EveryReader : public BaseFile {
public:
    // Always reports success; every check happens while walking the tree, and the bool argument is
    // not used.
    bool Compile(TiXmlDocument *document, bool) override
    {
        TiXmlHandle handle(document);
        if (const TiXmlElement *root = document->RootElement()) {
            // Looking the root up by its own name must yield the very element TinyXML holds as
            // root.
            FUZZ_CHECK(Utils::FindRoot(&handle, root->ValueStr()) == root);
            visit(root, 1);
        }
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Every run writes to the same scratch path, so each input replaces the last.
    const std::filesystem::path path = fuzz::ScratchDir() / "input.xml";
    fuzz::WriteFile(path, data, size);
    EveryReader file;
    // The result is not checked: a refused document simply never reaches Compile.
    file.CompileFromFile(path.string(), false);
    return 0;
}
