// The file-level wrappers of BaseFile.
#include "common/BaseFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <tinyxml.h>

#include "common/debug.h"
#include "common/platform/filesystem.h"
#include "common/platform/thread.h"
#include "common/utils/files.h"
#include "common/utils/strings.h"
#include "common/xml_nesting.h"

namespace {

// NUL bytes after the text handed to TinyXML: more than the longest step
// its UTF-8 reader takes at once (4 bytes).
const size_t kParsePadding = 8;

// Stack for TinyXML's parse and for the deletion of its document, both of
// which recurse once per level (up to kMaxXmlDepth). A level takes well
// under 1 KB in every build, AddressSanitizer's included; the rest is room.
const size_t kParseStackSize = 16u << 20;

// The whole of an open file, from its start, in a new[] buffer with
// kParsePadding bytes to spare after it; NULL when it cannot be read.
// Throws std::bad_alloc when the file is larger than memory.
std::unique_ptr<char[]> read_whole(FILE *file, size_t *size)
{
    if (Platform::Seek64(file, 0, SEEK_END) != 0)
        return nullptr;
    int64_t end = Platform::Tell64(file);
    if (end < 0 || Platform::Seek64(file, 0, SEEK_SET) != 0)
        return nullptr;
    if (static_cast<uint64_t>(end) > SIZE_MAX - kParsePadding)
        throw std::bad_alloc();
    *size = static_cast<size_t>(end);
    std::unique_ptr<char[]> text(new char[*size + kParsePadding]);
    if (std::fread(text.get(), 1, *size, file) != *size)
        return nullptr;
    return text;
}

// Cuts the text at its first NUL and turns CR LF and lone CR into LF, as
// TinyXML does when it reads a file itself; in place, returns the new size.
// The text between two CRs moves in one copy.
size_t normalize_line_ends(char *text, size_t size)
{
    if (const void *nul = std::memchr(text, '\0', size))
        size = static_cast<size_t>(static_cast<const char *>(nul) - text);
    size_t out = 0;
    size_t in = 0;
    while (in < size) {
        const void *cr = std::memchr(text + in, '\r', size - in);
        size_t run = (cr ? static_cast<size_t>(static_cast<const char *>(cr) - text) : size) - in;
        if (out != in)
            std::memmove(text + out, text + in, run);
        out += run;
        in += run;
        if (in == size)
            break;
        text[out++] = '\n';
        in++;
        if (in < size && text[in] == '\n')
            in++;
    }
    return out;
}

} // namespace

BaseFile::~BaseFile()
{
}

bool BaseFile::Load(const uint8_t *, size_t)
{
    return false;
}

TiXmlDocument *BaseFile::Decompile() const
{
    return nullptr;
}

bool BaseFile::Compile(TiXmlDocument *, bool)
{
    return false;
}

uint8_t *BaseFile::Save(size_t *)
{
    return nullptr;
}

bool BaseFile::LoadFromFile(const std::string &path, bool show_error)
{
    uint64_t size = 0;
    // Held so that a Load that runs out of memory still gives it back.
    std::unique_ptr<uint8_t[]> buffer(Utils::ReadFile(path, &size, show_error));
    if (!buffer)
        return false;
    return Load(buffer.get(), static_cast<size_t>(size));
}

bool BaseFile::SaveToFile(const std::string &path, bool show_error, bool build_path)
{
    size_t size = 0;
    std::unique_ptr<uint8_t[]> buffer(Save(&size));
    if (!buffer)
        return false;
    return Utils::WriteFileBool(path, buffer.get(), size, show_error, build_path);
}

bool BaseFile::CompileFromFile(const std::string &path, bool show_error, bool compile_flag)
{
    // Read here rather than by TinyXML so that a directory or a device is
    // refused like a missing file, and so that the nesting can be checked
    // before TinyXML recurses into it.
    FILE *file = Platform::OpenRegularFile(path, "rb");
    if (!file) {
        if (show_error)
            DebugPrintf("Cannot open file \"%s\"\n", path.c_str());
        return false;
    }

    size_t size = 0;
    std::unique_ptr<char[]> text = read_whole(file, &size);
    std::fclose(file);
    if (!text) {
        if (show_error)
            DebugPrintf("Cannot open file \"%s\"\n", path.c_str());
        return false;
    }
    // TinyXML is handed the text from here rather than reading the file
    // itself: its reader of a UTF-8 lead byte steps over the bytes the lead
    // announces without looking for the end of the text, so a document that
    // ends in a cut character leads it past the end of its own buffer. The
    // NUL bytes added after the text stop it there.
    size = normalize_line_ends(text.get(), size);
    std::memset(text.get() + size, 0, kParsePadding);

    XmlScan scan = ScanXml(text.get(), size, kMaxXmlDepth, kMaxXmlAttributes);
    if (scan.excess != XmlScan::kWithin) {
        if (show_error && scan.excess == XmlScan::kTooDeep)
            DebugPrintf(
                "Error parsing file \"%s\". Elements are nested more than %d levels deep. Row=%d, col=%d.\n",
                path.c_str(), kMaxXmlDepth, scan.row, scan.col);
        else if (show_error)
            DebugPrintf(
                "Error parsing file \"%s\". An element has more than %d attributes. Row=%d, col=%d.\n",
                path.c_str(), kMaxXmlAttributes, scan.row, scan.col);
        return false;
    }

    // The parse, the Compile and the deletion of the document run where the
    // stack is known to hold kMaxXmlDepth levels of TinyXML's recursion.
    bool result = false;
    Platform::RunWithStack(kParseStackSize, [&]() {
        TiXmlDocument document;
        document.SetValue(path);
        document.Parse(text.get(), nullptr, TIXML_DEFAULT_ENCODING);
        if (document.Error()) {
            if (show_error)
                DebugPrintf(
                    "Error parsing file \"%s\". This is what tinyxml has to say: %s. Row=%d, col=%d.\n",
                    path.c_str(), document.ErrorDesc(), document.ErrorRow(), document.ErrorCol());
            return;
        }
        text.reset();
        result = Compile(&document, compile_flag);
        if (!result && show_error)
            DebugPrintf("Compilation of file \"%s\" failed.\n", path.c_str());
    });
    return result;
}

bool BaseFile::DecompileToFile(const std::string &path, bool show_error, bool build_path)
{
    std::unique_ptr<TiXmlDocument> document;
    return WriteXmlFile(
        path, show_error, build_path,
        [&] {
            document.reset(Decompile());
            return document != nullptr;
        },
        [&](Utils::TextFileWriter &file) {
            // Printed as TinyXML prints a document to a file.
            std::string text;
            if (!Platform::PrintToMemory([&](FILE *stream) { return document->SaveFile(stream); }, &text))
                return false;
            document.reset();
            file.Write(text);
            return true;
        });
}

bool BaseFile::WriteXmlFile(const std::string &path, bool show_error, bool build_path,
                            const std::function<bool()> &prepare,
                            const std::function<bool(Utils::TextFileWriter &)> &print, Utils::FileSet *set)
{
    if (!prepare()) {
        if (show_error)
            DebugPrintf("Decompilation of file \"%s\" failed.\n", path.c_str());
        return false;
    }
    if (build_path && !Utils::CreatePath(path, false)) {
        if (show_error)
            DebugPrintf("Cannot create path for file \"%s\"\n", path.c_str());
        return false;
    }
    // The text goes out with CR LF line ends, so the bytes are the same on
    // every system, and the file is replaced only when written whole.
    Utils::TextFileWriter file;
    if (!file.Open(path, set) || !print(file) || !(set ? file.Close() : file.Commit())) {
        if (show_error)
            DebugPrintf("Cannot create/write file \"%s\"\n", path.c_str());
        return false;
    }
    return true;
}

bool BaseFile::SmartLoad(const std::string &path, bool show_error, bool compile_flag)
{
    if (Utils::EndsWith(path, ".xml", false))
        return CompileFromFile(path, show_error, compile_flag);
    return LoadFromFile(path, show_error);
}

bool BaseFile::SmartSave(const std::string &path, bool show_error, bool build_path)
{
    if (Utils::EndsWith(path, ".xml", false))
        return DecompileToFile(path, show_error, build_path);
    return SaveToFile(path, show_error, build_path);
}
