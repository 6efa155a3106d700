#include "converters/KtidFile.h"

#include <new>

#include "common/FixedMemoryStream.h"
#include "common/MemoryStream.h"
#include "common/Utils.h"
#include "common/coding.h"
#include "common/debug.h"
#include "converters/crack_common.h"
#include "converters/crack_texture.h"
#include "converters/table_names.h"
#include "converters/table_text.h"
#include "converters/word_lists.h"

namespace {

// The lookup tables of the texture crackers, built on first use.
const TextureCracker &texture_cracker()
{
    static const TextureCracker cracker(small_dictionary, texture_types, char_codes);
    return cracker;
}

// The code and number of the full pass's last hit, for the whole process.
CrackMemory memory;

// The full pass, remembered code and number first: true with the name in
// out (and the memory updated), false with out = fallback.
bool crack_hash_full(uint32_t hash, std::string &out, const std::string &fallback, Hint hint)
{
    return texture_cracker().CrackFull(hash, out, fallback, hint, memory);
}

// The model name of a text file's path: its file name up to the first '.';
// for a name that starts with "MPR_Muscle_Character_" (any case) the part
// between that prefix and the next '_'; then cut back to its last digit
// (strip_non_digits), without '_' (remove_underscores), upper case.
std::string get_model_name(const std::string &path, bool remove_underscores, bool strip_non_digits)
{
    const std::string file = Utils::GetFileNameString(path);
    std::string model = file.substr(0, file.find('.'));
    const size_t prefix_size = sizeof(kCharacterPrefix) - 1;
    if (Utils::BeginsWith(file, kCharacterPrefix, false)) {
        size_t end = model.find('_', prefix_size);
        if (end != std::string::npos)
            model = model.substr(prefix_size, end - prefix_size);
    }
    if (strip_non_digits) {
        while (!model.empty() && (model.back() < '0' || model.back() > '9'))
            model.pop_back();
    }
    if (remove_underscores)
        Utils::Replace(model, "_", "");
    return Utils::ToUpperCase(model);
}

// The heads of the fast pass for a text file's path, in their order.
std::vector<std::string> fast_pass_heads(const std::string &path)
{
    const std::string m1 = get_model_name(path, true, false);
    const std::string m2 = get_model_name(path, true, true);
    const std::string m3 = get_model_name(path, false, true);
    std::vector<std::string> heads = {kCharacterPrefix + m1 + "_"};
    if (!m2.empty() && m2 != m1)
        heads.push_back(kCharacterPrefix + m2 + "_");
    heads.push_back(m3 + "_" + kCharacterPrefix + m2 + "_");
    return heads;
}

} // namespace

void ForgetTextureCrackHit()
{
    memory = CrackMemory();
}

KtidFile::KtidFile() = default;

KtidFile::~KtidFile() = default;

void KtidFile::Reset()
{
    texture_entries.clear();
}

bool KtidFile::Load(const uint8_t *buffer, size_t size)
{
    Reset();
    if (size % 8 != 0) {
        DebugPrintf("Ktid binary file size must be multiple of 8.\n");
        return false;
    }
    FixedMemoryStream stream(buffer, size);
    texture_entries.resize(size / 8);
    for (Entry &entry : texture_entries) {
        if (!ReadFixed32(stream, &entry.texture_index) || !ReadFixed32(stream, &entry.filename_hash))
            return false;
    }
    return true;
}

uint8_t *KtidFile::Save(size_t *size)
{
    // A memory stream fails a write only when its block cannot grow.
    MemoryStream stream;
    for (const Entry &entry : texture_entries) {
        if (!WriteFixed32(stream, entry.texture_index) || !WriteFixed32(stream, entry.filename_hash))
            throw std::bad_alloc();
    }
    *size = stream.GetSize();
    return stream.GetMemory(true);
}

bool KtidFile::LoadFromTextFile(const std::string &path)
{
    Reset();
    return ReadTableLines(path, [&](const TableLine &line) {
        // A comment line behind a byte-order mark, as a first line is
        // written, is skipped wherever it stands.
        if (line.text == std::string(kByteOrderMark) + ";")
            return true;
        if (line.fields.size() != 2)
            return RejectTableLine(line);
        Entry entry;
        entry.texture_index = Utils::GetUnsigned(line.fields[0], 0);
        entry.filename_hash = HashOfNameField(line.fields[1]);
        texture_entries.push_back(entry);
        return true;
    });
}

bool KtidFile::SaveToTextFile(const std::string &path, bool *all_resolved, bool full_crack) const
{
    if (all_resolved)
        *all_resolved = true;
    // The mark is decided by the exact letter case of the prefix, unlike the
    // model names, which take it in any case.
    const bool byte_order_mark = Utils::BeginsWith(Utils::GetFileNameString(path), kCharacterPrefix, true);
    const Hint hint = full_crack ? HintOfPath(path) : HINT_NONE;
    const TextureFastPass fast_pass(texture_cracker(), fast_pass_heads(path));
    TableNameResolver names([&](uint32_t hash, std::string &out) { return fast_pass.Find(hash, out); },
                            [&](uint32_t hash, std::string &out, const std::string &fallback) {
                                return crack_hash_full(hash, out, fallback, hint);
                            },
                            full_crack);

    auto write = [&](Utils::TextFileWriter &out) {
        if (byte_order_mark)
            out.Write(kByteOrderMark, sizeof(kByteOrderMark) - 1);
        out.Write(";\n; texture index,filename\n;\n");
        for (const Entry &entry : texture_entries)
            out.WriteLine(std::to_string(static_cast<int32_t>(entry.texture_index)) + "," +
                          names.Resolve(entry.filename_hash));
        if (!byte_order_mark)
            out.WriteLine("");
    };
    if (WriteTableText(path, write) != TableWrite::Written)
        return false;
    if (all_resolved)
        *all_resolved = names.all_resolved();
    return true;
}
