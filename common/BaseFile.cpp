// The file-level wrappers of BaseFile.
#include "common/BaseFile.h"

#include <cstdio>
#include <string>

#include <tinyxml.h>

#include "common/debug.h"
#include "common/platform/filesystem.h"
#include "common/utils/files.h"
#include "common/utils/strings.h"
#include "common/xml_nesting.h"

namespace {

// TinyXML's code for a file that cannot be opened or read.
const int kXmlErrorOpeningFile = TiXmlBase::TIXML_ERROR_OPENING_FILE;

// The whole of an open file, from its start.
bool read_whole(FILE *file, std::string *text)
{
    if (Platform::Seek64(file, 0, SEEK_END) != 0)
        return false;
    int64_t end = Platform::Tell64(file);
    if (end < 0 || Platform::Seek64(file, 0, SEEK_SET) != 0)
        return false;
    text->resize(static_cast<size_t>(end));
    return end == 0 || std::fread(&(*text)[0], 1, text->size(), file) == text->size();
}

// Every LF turned into CR LF, as a text-mode write on Windows does it.
std::string with_crlf(const std::string &text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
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
    uint8_t *buffer = Utils::ReadFile(path, &size, show_error);
    if (!buffer)
        return false;
    bool result = Load(buffer, static_cast<size_t>(size));
    delete[] buffer;
    return result;
}

bool BaseFile::SaveToFile(const std::string &path, bool show_error, bool build_path)
{
    size_t size = 0;
    uint8_t *buffer = Save(&size);
    if (!buffer)
        return false;
    bool result = Utils::WriteFileBool(path, buffer, size, show_error, build_path);
    delete[] buffer;
    return result;
}

bool BaseFile::CompileFromFile(const std::string &path, bool show_error, bool compile_flag)
{
    // Opened here rather than by TinyXML so that a directory or a device is
    // refused like a missing file, and so that the nesting can be checked
    // before TinyXML recurses into it.
    FILE *file = Platform::OpenRegularFile(path, "rb");
    if (!file) {
        if (show_error)
            DebugPrintf("Cannot open file \"%s\"\n", path.c_str());
        return false;
    }

    std::string text;
    if (!read_whole(file, &text)) {
        std::fclose(file);
        if (show_error)
            DebugPrintf("Cannot open file \"%s\"\n", path.c_str());
        return false;
    }
    XmlNestingExcess excess;
    if (!CheckXmlNesting(text.data(), text.size(), kMaxXmlDepth, &excess)) {
        std::fclose(file);
        if (show_error)
            DebugPrintf(
                "Error parsing file \"%s\". Elements are nested more than %d levels deep. Row=%d, col=%d.\n",
                path.c_str(), kMaxXmlDepth, excess.row, excess.col);
        return false;
    }
    text = std::string();

    TiXmlDocument document;
    document.SetValue(path);
    bool parsed = document.LoadFile(file);
    std::fclose(file);
    if (!parsed) {
        if (show_error) {
            if (document.ErrorId() == kXmlErrorOpeningFile)
                DebugPrintf("Cannot open file \"%s\"\n", path.c_str());
            else
                DebugPrintf(
                    "Error parsing file \"%s\". This is what tinyxml has to say: %s. Row=%d, col=%d.\n",
                    path.c_str(), document.ErrorDesc(), document.ErrorRow(), document.ErrorCol());
        }
        return false;
    }

    bool result = Compile(&document, compile_flag);
    if (!result && show_error)
        DebugPrintf("Compilation of file \"%s\" failed.\n", path.c_str());
    return result;
}

bool BaseFile::DecompileToFile(const std::string &path, bool show_error, bool build_path)
{
    TiXmlDocument *document = Decompile();
    if (!document) {
        if (show_error)
            DebugPrintf("Decompilation of file \"%s\" failed.\n", path.c_str());
        return false;
    }

    if (build_path && !Utils::CreatePath(path, false)) {
        delete document;
        if (show_error)
            DebugPrintf("Cannot create path for file \"%s\"\n", path.c_str());
        return false;
    }

    // Printed as TinyXML prints a document to a file, then written whole
    // with CR LF line ends, so the bytes are the same on every system and a
    // failed write is noticed.
    std::string text;
    bool ok = Platform::PrintToMemory([document](FILE *stream) { return document->SaveFile(stream); }, &text);
    delete document;
    if (ok) {
        text = with_crlf(text);
        ok = Utils::WriteFileBool(path, reinterpret_cast<const uint8_t *>(text.data()), text.size(), false,
                                  false);
    }
    if (!ok) {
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
