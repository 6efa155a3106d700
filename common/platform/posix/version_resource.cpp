// The file version of a Windows executable, read from its version resource
// by walking the PE image ourselves: this system has no version API.
//
// Path through the file: the DOS header's e_lfanew -> "PE\0\0" and the COFF
// header -> the optional header's resource data directory (an RVA) -> the
// section holding it -> the resource tree (type 16, RT_VERSION; its first
// name; its first language) -> the data entry -> the VS_VERSIONINFO block,
// whose value is the fixed file information (VS_FIXEDFILEINFO).
//
// Every read goes through FileView::Read, which refuses any range outside
// the file, so a damaged image gives 0 and never a read out of bounds.

#include "common/platform/environment.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/coding.h"
#include "common/platform/filesystem.h"

namespace Platform {

namespace {

const uint32_t fixed_file_info_signature = 0xFEEF04BD;
const uint32_t rt_version = 16;
const uint16_t pe32_magic = 0x10B;
const uint16_t pe32_plus_magic = 0x20B;
const uint32_t resource_directory_index = 2;
const uint32_t fixed_file_info_size = 52;

// Bounds-checked little-endian reads at absolute offsets of an open file.
class FileView {
public:
    explicit FileView(const std::string &path) : file_(Platform::OpenRegularFile(path, "rb"))
    {
        if (file_ != nullptr && Platform::Seek64(file_, 0, SEEK_END) == 0) {
            int64_t end = Platform::Tell64(file_);
            if (end > 0)
                size_ = static_cast<uint64_t>(end);
        }
    }
    ~FileView()
    {
        if (file_ != nullptr)
            std::fclose(file_);
    }
    FileView(const FileView &) = delete;
    FileView &operator=(const FileView &) = delete;

    bool Read(uint64_t offset, void *out, uint64_t count)
    {
        if (file_ == nullptr || offset > size_ || count > size_ - offset)
            return false;
        return Platform::Seek64(file_, static_cast<int64_t>(offset), SEEK_SET) == 0 &&
               std::fread(out, 1, count, file_) == count;
    }
    bool U16(uint64_t offset, uint32_t &value)
    {
        uint8_t b[2];
        if (!Read(offset, b, 2))
            return false;
        value = DecodeFixed16(b);
        return true;
    }
    bool U32(uint64_t offset, uint32_t &value)
    {
        uint8_t b[4];
        if (!Read(offset, b, 4))
            return false;
        value = DecodeFixed32(b);
        return true;
    }

private:
    std::FILE *file_;
    uint64_t size_ = 0;
};

struct Section {
    uint32_t virtual_address;
    uint32_t raw_size;
    uint32_t raw_offset;
};

// The image's sections and its resource directory RVA; false when the file
// is not a PE image or has no resources.
bool read_headers(FileView &view, std::vector<Section> &sections, uint32_t &resource_rva)
{
    uint8_t mz[2];
    uint32_t pe_offset;
    if (!view.Read(0, mz, 2) || mz[0] != 'M' || mz[1] != 'Z' || !view.U32(0x3C, pe_offset))
        return false;
    uint8_t signature[4];
    if (!view.Read(pe_offset, signature, 4) || signature[0] != 'P' || signature[1] != 'E' ||
        signature[2] != 0 || signature[3] != 0)
        return false;

    uint64_t coff = uint64_t(pe_offset) + 4;
    uint32_t section_count, optional_size, magic;
    if (!view.U16(coff + 2, section_count) || !view.U16(coff + 16, optional_size))
        return false;
    uint64_t optional = coff + 20;
    if (!view.U16(optional, magic))
        return false;

    uint32_t count_field, directories;
    if (magic == pe32_magic) {
        count_field = 92;
        directories = 96;
    } else if (magic == pe32_plus_magic) {
        count_field = 108;
        directories = 112;
    } else {
        return false;
    }
    uint32_t directory_count;
    uint32_t entry = directories + resource_directory_index * 8;
    if (!view.U32(optional + count_field, directory_count) || directory_count <= resource_directory_index ||
        entry + 8 > optional_size || !view.U32(optional + entry, resource_rva) || resource_rva == 0)
        return false;

    uint64_t table = optional + optional_size;
    for (uint32_t i = 0; i < section_count; ++i) {
        Section s;
        uint64_t at = table + uint64_t(i) * 40;
        if (!view.U32(at + 12, s.virtual_address) || !view.U32(at + 16, s.raw_size) ||
            !view.U32(at + 20, s.raw_offset))
            return false;
        sections.push_back(s);
    }
    return true;
}

// File offset of rva, with the bytes of its section that follow it.
bool rva_to_offset(const std::vector<Section> &sections, uint32_t rva, uint64_t &offset, uint64_t &available)
{
    for (const Section &s : sections) {
        if (rva >= s.virtual_address && rva - s.virtual_address < s.raw_size) {
            offset = uint64_t(s.raw_offset) + (rva - s.virtual_address);
            available = s.raw_size - (rva - s.virtual_address);
            return true;
        }
    }
    return false;
}

// Offset field of the entry of the directory at dir that has id (or of its
// first entry when first is set); false when there is none.
bool find_entry(FileView &view, uint64_t dir, bool first, uint32_t id, uint32_t &offset_field)
{
    uint32_t named, ids;
    if (!view.U16(dir + 12, named) || !view.U16(dir + 14, ids))
        return false;
    uint32_t total = named + ids;
    for (uint32_t i = 0; i < total; ++i) {
        uint32_t name;
        uint64_t at = dir + 16 + uint64_t(i) * 8;
        if (!view.U32(at, name))
            return false;
        if (first || name == id)
            return view.U32(at + 4, offset_field);
    }
    return false;
}

// Locates the version block: its file offset and the bytes it may span.
bool find_version_block(FileView &view, uint64_t &block, uint64_t &room)
{
    std::vector<Section> sections;
    uint32_t resource_rva;
    uint64_t root, unused;
    if (!read_headers(view, sections, resource_rva) || !rva_to_offset(sections, resource_rva, root, unused))
        return false;

    const uint32_t subdirectory = 0x80000000u;
    uint32_t field;
    // Type RT_VERSION, then its first name, then that name's first language.
    if (!find_entry(view, root, false, rt_version, field) || !(field & subdirectory))
        return false;
    if (!find_entry(view, root + (field & ~subdirectory), true, 0, field) || !(field & subdirectory))
        return false;
    if (!find_entry(view, root + (field & ~subdirectory), true, 0, field) || (field & subdirectory))
        return false;

    uint32_t data_rva, data_size;
    uint64_t available;
    if (!view.U32(root + field, data_rva) || !view.U32(root + field + 4, data_size) ||
        !rva_to_offset(sections, data_rva, block, available))
        return false;
    room = data_size < available ? data_size : available;
    return true;
}

} // namespace

bool ReadFileVersion(const std::string &path, uint32_t &version_ms, uint32_t &version_ls)
{
    FileView view(path);
    uint64_t block, room;
    if (!find_version_block(view, block, room))
        return false;

    // VS_VERSIONINFO: wLength, wValueLength, wType, the key as UTF-16 up to
    // its NUL, padding to 4 bytes, then the value.
    uint32_t length, value_length;
    if (!view.U16(block, length) || !view.U16(block + 2, value_length) || length > room || value_length == 0)
        return false;
    uint64_t at = 6;
    uint32_t ch = 1;
    while (ch != 0) {
        if (at + 2 > length || !view.U16(block + at, ch))
            return false;
        at += 2;
    }
    at = (at + 3) & ~uint64_t(3);
    if (value_length < fixed_file_info_size || at + fixed_file_info_size > length)
        return false;

    uint32_t signature;
    return view.U32(block + at, signature) && signature == fixed_file_info_signature &&
           view.U32(block + at + 8, version_ms) && view.U32(block + at + 12, version_ls);
}

} // namespace Platform
