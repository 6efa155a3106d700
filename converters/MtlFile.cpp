/*
 * Converts a material table between its binary form and a comma-separated text form, and turns
 * material hashes back into names when writing text. Load and LoadFromTextFile both call Reset and
 * then fill the four public lists, appending to material_hashes and matpal_ids together so the two
 * stay the same length. Save and SaveToTextFile read the lists back in one fixed order: materials,
 * then cloth pairs, then ponytail pairs. Naming uses one MaterialCracker shared by the whole
 * process, probed by a fast pass keyed on model names taken from the output path and, when asked,
 * by a full pass with a Hint.
 */
#include "converters/MtlFile.h"

#include <new>

#include "common/FixedMemoryStream.h"
#include "common/MemoryStream.h"
#include "common/Utils.h"
#include "common/coding.h"
#include "converters/crack_common.h"
#include "converters/crack_material.h"
#include "converters/table_names.h"
#include "converters/table_text.h"
#include "converters/word_lists.h"

namespace {

const char kHeader[] = ";\n; Material name,matpalid[0],matpalid[1],matpalid[2],...\n;\n";
// The '###' line is what LoadFromTextFile takes as the start of the cloth section, so it must come
// before the cloth lines written after this header.
const char kClothHeader[] =
    "\n###\n\n;\n; cloth id in g1m,cloth id in XSI,cloth type(0:Cloth,1:Ponytail)\n;\n";

// The lookup tables of the material crackers, built on first use.
const MaterialCracker &material_cracker()
{
    // A function-local static, so it is constructed on the first call and then shared by the fast
    // pass and the full pass.
    static const MaterialCracker cracker(small_dictionary, char_codes);
    return cracker;
}

// The full pass over every code, part word of hint and number: true with
// the name in out, false with out = fallback.
bool crack_hash_full(uint32_t hash, std::string &out, const std::string &fallback, Hint hint)
{
    return material_cracker().CrackFull(hash, out, fallback, hint);
}

// The model name of a text file's path: its file name up to the first '.',
// with strip_non_digits cut back to its last digit, without '_', upper case.
std::string get_model_name(const std::string &path, bool strip_non_digits)
{
    std::string name = Utils::GetFileNameString(path);
    // When there is no '.', npos keeps the whole name.
    name = name.substr(0, name.find('.'));
    if (strip_non_digits) {
        // For example, "cos001a.mtl.txt" gives "COS001" here instead of "COS001A"; a name with no
        // digit at all becomes empty.
        while (!name.empty() && (name.back() < '0' || name.back() > '9'))
            name.pop_back();
    }
    Utils::Replace(name, "_", "");
    return Utils::ToUpperCase(name);
}

uint64_t remaining(FixedMemoryStream &stream)
{
    // The bytes left to read, used to check counts taken from the data before anything is reserved
    // or allocated.
    return stream.GetSize() - stream.Tell();
}

bool read_pairs(FixedMemoryStream &stream, uint32_t count, std::vector<MtlFile::IdPair> &pairs)
{
    // A count that the remaining bytes cannot hold is never reserved; the
    // reads then fail at the end of the data.
    if (count <= remaining(stream) / 8)
        pairs.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        MtlFile::IdPair pair;
        // A pair is appended only when both of its words were read.
        if (!ReadFixed32(stream, &pair.first) || !ReadFixed32(stream, &pair.second))
            return false;
        pairs.push_back(pair);
    }
    return true;
}

} // namespace

MtlFile::MtlFile() = default;

MtlFile::~MtlFile() = default;

void MtlFile::Reset()
{
    material_hashes.clear();
    matpal_ids.clear();
    cloth_pairs.clear();
    ponytail_pairs.clear();
}

bool MtlFile::Load(const uint8_t *buffer, size_t size)
{
    // Reset comes first, so a false return leaves only the records read before the failure and
    // nothing from an earlier table.
    Reset();
    FixedMemoryStream stream(buffer, size);
    uint32_t material_count, matpal_count, cloth_count, ponytail_count;
    if (!ReadFixed32(stream, &material_count) || !ReadFixed32(stream, &matpal_count) ||
        !ReadFixed32(stream, &cloth_count) || !ReadFixed32(stream, &ponytail_count))
        return false;

    // Every material record takes at least 8 bytes (hash and id count), so a larger count cannot
    // be real and is not reserved.
    if (material_count <= remaining(stream) / 8) {
        material_hashes.reserve(material_count);
        matpal_ids.reserve(material_count);
    }
    for (uint32_t i = 0; i < material_count; ++i) {
        uint32_t hash, id_count;
        if (!ReadFixed32(stream, &hash) || !ReadFixed32(stream, &id_count))
            return false;
        // This check comes before the vector is sized, so a corrupt id_count such as 0xFFFFFFFF
        // fails the load instead of asking for about 16 GiB.
        if (id_count > remaining(stream) / 4)
            return false;
        std::vector<uint32_t> ids(id_count);
        ReadFixed32Array(stream, ids.data(), id_count); // cannot fail: the bytes were counted above
        material_hashes.push_back(hash);
        matpal_ids.push_back(std::move(ids));
    }
    // Cloth pairs come before ponytail pairs, matching the order of the counts in the header; the
    // && skips the ponytail pairs when the cloth pairs fail.
    return read_pairs(stream, cloth_count, cloth_pairs) && read_pairs(stream, ponytail_count, ponytail_pairs);
}

uint8_t *MtlFile::Save(size_t *size)
{
    // The matpal count is recomputed, not stored: ids {0,3} and {7} give 8, and a table with no
    // ids gives 1.
    uint32_t largest = 0;
    for (const std::vector<uint32_t> &ids : matpal_ids) {
        for (uint32_t id : ids)
            largest = id > largest ? id : largest;
    }

    // A memory stream fails a write only when its block cannot grow.
    MemoryStream stream;
    bool written = WriteFixed32(stream, static_cast<uint32_t>(material_hashes.size())) &&
                   WriteFixed32(stream, largest + 1) &&
                   WriteFixed32(stream, static_cast<uint32_t>(cloth_pairs.size())) &&
                   WriteFixed32(stream, static_cast<uint32_t>(ponytail_pairs.size()));
    for (size_t i = 0; written && i < material_hashes.size(); ++i) {
        written = WriteFixed32(stream, material_hashes[i]) &&
                  WriteFixed32(stream, static_cast<uint32_t>(matpal_ids[i].size())) &&
                  WriteFixed32Array(stream, matpal_ids[i].data(), matpal_ids[i].size());
    }
    // Both lists go through one write loop by pointer, cloth first, in the same order that Load
    // reads them.
    for (const std::vector<IdPair> *pairs : {&cloth_pairs, &ponytail_pairs}) {
        for (size_t i = 0; written && i < pairs->size(); ++i)
            written = WriteFixed32(stream, (*pairs)[i].first) && WriteFixed32(stream, (*pairs)[i].second);
    }
    // Only a failure to grow can make a write fail here, so it is reported as bad_alloc like any
    // other allocation failure.
    if (!written)
        throw std::bad_alloc();
    *size = stream.GetSize();
    return stream.GetMemory(true);
}

bool MtlFile::LoadFromTextFile(const std::string &path)
{
    Reset();
    // This flips once, at the first line that starts with '#', and never back, so every later line
    // is read as a cloth line.
    bool in_cloth = false;
    return ReadTableLines(path, [&](const TableLine &line) {
        if (line.text[0] == '#') {
            in_cloth = true;
            return true;
        }
        const std::vector<std::string> &fields = line.fields;
        if (!in_cloth) {
            // A name alone is a material without matpal ids, as the writer
            // writes one.
            material_hashes.push_back(HashOfNameField(fields[0]));
            std::vector<uint32_t> ids;
            for (size_t i = 1; i < fields.size(); ++i)
                ids.push_back(Utils::GetUnsigned(fields[i], 0));
            matpal_ids.push_back(std::move(ids));
            return true;
        }
        // A cloth line needs exactly three fields: g1m id, XSI id and type.
        if (fields.size() != 3)
            return RejectTableLine(line);
        IdPair pair(Utils::GetUnsigned(fields[0], 0), Utils::GetUnsigned(fields[1], 0));
        // Any non-zero type counts as ponytail, so a type of 2 is read as a ponytail pair and
        // written back as 1.
        if (Utils::GetUnsigned(fields[2], 0) != 0)
            ponytail_pairs.push_back(pair);
        else
            cloth_pairs.push_back(pair);
        return true;
    });
}

bool MtlFile::SaveToTextFile(const std::string &path, bool *all_resolved, bool full_crack) const
{
    // This is set before anything can fail, so on a false return it stays true.
    if (all_resolved)
        *all_resolved = true;
    // Without full_crack no hint is needed; with it, a path containing "HAIR" limits the full pass
    // to that part word.
    const Hint hint = full_crack ? HintOfPath(path) : HINT_NONE;

    // For "cos001a.mtl.txt" the names are "COS001A" and "COS001"; the second may repeat the first,
    // and it is skipped only when it is empty.
    std::vector<std::string> models = {get_model_name(path, false)};
    std::string stripped = get_model_name(path, true);
    if (!stripped.empty())
        models.push_back(stripped);
    const MaterialFastPass fast_pass(material_cracker(), models);
    // Both lambdas capture fast_pass and hint by reference, so names is only good while this call
    // lasts.
    TableNameResolver names([&](uint32_t hash, std::string &out) { return fast_pass.Find(hash, out); },
                            [&](uint32_t hash, std::string &out, const std::string &fallback) {
                                return crack_hash_full(hash, out, fallback, hint);
                            },
                            full_crack);

    auto write = [&](Utils::TextFileWriter &out) {
        out.Write(kHeader, sizeof(kHeader) - 1);
        std::string line;
        for (size_t i = 0; i < material_hashes.size(); ++i) {
            // Names and ids are paired by index, so matpal_ids must be at least as long as
            // material_hashes.
            line = names.Resolve(material_hashes[i]);
            for (uint32_t id : matpal_ids[i])
                line += "," + Utils::UnsignedToString(id);
            out.WriteLine(line);
        }
        out.Write(kClothHeader, sizeof(kClothHeader) - 1);
        for (const IdPair &pair : cloth_pairs)
            out.WriteLine(Utils::UnsignedToString(pair.first) + "," + Utils::UnsignedToString(pair.second) +
                          ",0");
        for (const IdPair &pair : ponytail_pairs)
            out.WriteLine(Utils::UnsignedToString(pair.first) + "," + Utils::UnsignedToString(pair.second) +
                          ",1");
    };
    // Any outcome short of a complete write returns false and leaves all_resolved at its entry
    // value.
    if (WriteTableText(path, write) != TableWrite::Written)
        return false;
    // This is read only after the write, because names are resolved while the lines are written.
    if (all_resolved)
        *all_resolved = names.all_resolved();
    return true;
}
