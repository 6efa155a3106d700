#ifndef COMMON_BASEFILE_H
#define COMMON_BASEFILE_H

// The root of every object that is loaded from or saved to a file. A file
// has two forms: the binary form (Load parses a byte buffer, Save builds
// one) and the XML form (Compile reads a parsed document, Decompile builds
// one). Subclasses implement those four; the file-level wrappers here read
// and write whole files, create directories, parse and print XML and report
// file errors.
//
// Ownership: Load only reads the buffer it is given. Save returns a new[]
// buffer that the receiver releases with delete[]. Decompile returns a
// document from new that DecompileToFile deletes. The document that
// CompileFromFile hands to Compile lives only for that call.
//
// show_error prints the reason of a failure on standard error; build_path
// creates the missing directories of the output path; compile_flag passes
// unchanged from SmartLoad through CompileFromFile to Compile.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TiXmlDocument;
namespace Utils {
class FileSet;
class TextFileWriter;
} // namespace Utils

class BaseFile {
public:
    // When set, val16, val32 and val64 exchange the byte order of their
    // value. Nothing in this program sets it: all its data is little-endian.
    bool big_endian = false;

    // Documents nested deeper than this are refused before TinyXML parses
    // them: it recurses once per level, and for each element it reads it
    // walks up to the document, so time grows with size times depth. A
    // subclass's XML form must stay far below it.
    static const int kMaxXmlDepth = 100;
    // Elements with more attributes than this are refused before the parse
    // too: TinyXML checks each new attribute against all earlier ones. A
    // subclass's XML form must stay far below it as well.
    static const int kMaxXmlAttributes = 64;

    virtual ~BaseFile();

    // Parses a binary image; false here.
    virtual bool Load(const uint8_t *buffer, size_t size);

    // Reads the file whole and hands it to Load; false when the file cannot
    // be read (reported with show_error) or Load fails.
    virtual bool LoadFromFile(const std::string &path, bool show_error = true);

    // A new document of the object's XML form; NULL here.
    virtual TiXmlDocument *Decompile() const;

    // Takes the object's contents from a document; false here.
    virtual bool Compile(TiXmlDocument *document, bool compile_flag = false);

    // Writes Decompile's document as path, with CR LF line ends on every
    // system; false when there is no document, the directories cannot be
    // made or the file cannot be written whole.
    virtual bool DecompileToFile(const std::string &path, bool show_error = true, bool build_path = false);

    // Parses path with TinyXML and hands the document to Compile; false when
    // the file cannot be opened (or is not a regular file), does not parse,
    // is nested absurdly deep or has an element with absurdly many attributes,
    // or Compile fails. Throws std::bad_alloc when memory runs out.
    virtual bool CompileFromFile(const std::string &path, bool show_error = true, bool compile_flag = false);

    // A new[] binary image with its length in *size; NULL here (and *size
    // untouched).
    virtual uint8_t *Save(size_t *size);

    // Writes Save's image as path; false without a message or a file when
    // Save gives nothing, false when the file cannot be written whole.
    virtual bool SaveToFile(const std::string &path, bool show_error = true, bool build_path = false);

    // CompileFromFile for a path ending in ".xml" (any case), else
    // LoadFromFile.
    bool SmartLoad(const std::string &path, bool show_error = true, bool compile_flag = false);

    // DecompileToFile for a path ending in ".xml" (any case), else
    // SaveToFile.
    bool SmartSave(const std::string &path, bool show_error = true, bool build_path = false);

    // --- Byte order ---------------------------------------------------------

    uint16_t val16(uint16_t value) const;
    uint32_t val32(uint32_t value) const;
    uint64_t val64(uint64_t value) const;
    // The float whose bit pattern is val32 of value's.
    float val_float(float value) const;
    // Stores val32 of value's bit pattern as 4 bytes at destination, which
    // need not be aligned.
    void copy_float(void *destination, float value) const;

    // --- Offsets, tables and string lists -------------------------------------
    //
    // These work on a whole file image in memory and trust its offsets:
    // REQUIRES: every offset, table entry and string lies inside the image.
    // native: the stored value is in host order already (no val32).

    // base + offset.
    const uint8_t *GetOffsetPtr(const void *base, uint32_t offset, bool native = false) const;
    // base + table[index].
    const uint8_t *GetOffsetPtr(const void *base, const uint32_t *table, uint32_t index,
                                bool native = false) const;

    // Adds delta to each of the count entries (in host order, modulo 2^32)
    // and stores them back in the table's byte order.
    void ModTable(uint32_t *table, uint32_t count, int32_t delta) const;

    // Index of the first strictly greatest entry; 0xFFFFFFFF when count is 0
    // or every entry is 0.
    uint32_t GetHighestValueIdx(const uint32_t *table, uint32_t count, bool native = false) const;

    // The first of the count NUL-terminated strings of list that equals
    // text; NULL when none does.
    static const char *FindString(const char *list, const char *text, uint64_t count);

    // The 8-bit string at base + offset; "" for offset 0 (base not read).
    std::string GetString(const void *base, uint32_t offset, bool native = false) const;
    // The 16-bit string at base + offset, units as stored (never swapped);
    // empty for offset 0.
    std::u16string GetString16(const void *base, uint32_t offset, bool native = false) const;
    // GetString16 as UTF-8 (Utils::Ucs2ToUtf8); "" for offset 0.
    std::string GetString16AsUtf8(const void *base, uint32_t offset, bool native = false) const;

    // The offset text gets when list is written by WriteStringList at
    // offset start; 0 for an empty text, 0xFFFFFFFF when no item equals it.
    static uint32_t GetStringOffset(uint32_t start, const std::vector<std::string> &list,
                                    const std::string &text);

    // Writes the items back to back, each followed by one NUL, and returns
    // destination advanced past the last NUL.
    // REQUIRES: room for the sum of (length + 1) over the items.
    static uint8_t *WriteStringList(void *destination, const std::vector<std::string> &list);

protected:
    // What DecompileToFile does, for an object that writes its XML text
    // itself: runs prepare (false: the decompilation failed), creates the
    // directories of path with build_path, then has print write the text
    // (LF line ends) into the new file that replaces path once complete; with
    // set, the new file is the set's main file, put in place by the set's
    // commit. Failures are reported as DecompileToFile reports them.
    bool WriteXmlFile(const std::string &path, bool show_error, bool build_path,
                      const std::function<bool()> &prepare,
                      const std::function<bool(Utils::TextFileWriter &)> &print,
                      Utils::FileSet *set = nullptr);
};

#endif // COMMON_BASEFILE_H
