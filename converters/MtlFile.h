#ifndef CONVERTERS_MTLFILE_H
#define CONVERTERS_MTLFILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/BaseFile.h"

// A material table: the name hashes of one model's materials with their
// matpal ids, and two lists of cloth id pairs. Binary form ".mtl" through
// BaseFile; text form ".mtl.txt" through LoadFromTextFile and
// SaveToTextFile, which turns the hashes back into names where it can.
//
// Binary layout, all fields unsigned 32-bit little-endian, no padding:
//   material count N, matpal count (largest matpal id + 1; ignored on
//   load), cloth pair count M, ponytail pair count K;
//   N records: name hash, id count k, k matpal ids;
//   M cloth pairs, then K ponytail pairs: id in g1m, id in XSI.
class MtlFile : public BaseFile {
public:
    using IdPair = std::pair<uint32_t, uint32_t>; // cloth id in g1m, cloth id in XSI

    MtlFile();
    ~MtlFile() override;

    // Empties all four lists.
    void Reset();

    // Parses the binary form; false, without a message, when the data ends
    // before a field is complete. Bytes after the last pair are ignored.
    bool Load(const uint8_t *buffer, size_t size) override;

    // The binary form in a new[] buffer, its length stored through size.
    uint8_t *Save(size_t *size) override;

    // Replaces the table with a text file's contents; false after a message
    // when the file cannot be read or a cloth line is not three fields.
    bool LoadFromTextFile(const std::string &path);

    // Writes the text form to path, naming each material by the fast pass
    // and, with full_crack, the full pass; names left unknown are written as
    // "HASH_0x...". all_resolved (may be null) is set true on entry and
    // false when a name stayed unknown. False, without a message, when the
    // file cannot be written whole.
    bool SaveToTextFile(const std::string &path, bool *all_resolved, bool full_crack) const;

    std::vector<uint32_t> material_hashes;
    std::vector<std::vector<uint32_t>> matpal_ids; // parallel to material_hashes
    std::vector<IdPair> cloth_pairs;               // cloth type 0
    std::vector<IdPair> ponytail_pairs;            // cloth type 1
};

#endif // CONVERTERS_MTLFILE_H
