#ifndef CONVERTERS_KTIDFILE_H
#define CONVERTERS_KTIDFILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/BaseFile.h"

// A texture-id table: which texture file (by the hash of its name) belongs
// to which texture index. Binary form ".ktid" through BaseFile: the entries
// back to back, each the index then the hash, unsigned 32-bit little-endian,
// nothing else. Text form ".ktid.txt" through LoadFromTextFile and
// SaveToTextFile, which turns the hashes back into names where it can.
class KtidFile : public BaseFile {
public:
    struct Entry {
        uint32_t texture_index;
        uint32_t filename_hash;
    };

    KtidFile();
    ~KtidFile() override;

    // Empties the table.
    void Reset();

    // Parses the binary form; false after a message when the size is not a
    // multiple of 8.
    bool Load(const uint8_t *buffer, size_t size) override;

    // The binary form in a new[] buffer, its length stored through size;
    // null (size 0) for an empty table, which therefore cannot be saved.
    uint8_t *Save(size_t *size) override;

    // Replaces the table with a text file's contents; false after a message
    // when the file cannot be read or a data line is not two fields.
    bool LoadFromTextFile(const std::string &path);

    // Writes the text form to path, naming each texture by the fast pass
    // and, with full_crack, the full pass; names left unknown are written as
    // "HASH_0x...". all_resolved (may be null) is set true on entry and
    // false when a name stayed unknown. False, without a message, when the
    // file cannot be written whole.
    bool SaveToTextFile(const std::string &path, bool *all_resolved, bool full_crack) const;

    std::vector<Entry> texture_entries; // file order, never sorted
};

// The texture full pass remembers the character code and number of its last
// hit for the rest of the process and tries them first. Forgets them, as at
// the start of a process, for callers that run several conversions in one
// process and want each to find what a program of its own would.
void ForgetTextureCrackHit();

#endif // CONVERTERS_KTIDFILE_H
