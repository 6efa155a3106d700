#ifndef FUZZ_TABLES_SUPPORT_H
#define FUZZ_TABLES_SUPPORT_H

// Round trips shared by the material and texture-id table harnesses.

#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"

namespace fuzz {

// The binary form Save gives, or "" for none.
template <typename Table> std::string SavedTable(Table &table)
{
    size_t size = 0;
    std::unique_ptr<uint8_t[]> bytes(table.Save(&size));
    return bytes ? std::string(reinterpret_cast<const char *>(bytes.get()), size) : std::string();
}

// A table that loaded: its saved (canonical) bytes must load and save the
// same, and its text form, written as text_name and read back, must save the
// same bytes again.
template <typename Table> void CheckTableRoundTrip(Table &table, const std::string &text_name)
{
    const std::string canonical = SavedTable(table);
    Table reloaded;
    FUZZ_CHECK(reloaded.Load(reinterpret_cast<const uint8_t *>(canonical.data()), canonical.size()));
    FUZZ_CHECK(SavedTable(reloaded) == canonical);

    const std::string text = (ScratchDir() / text_name).string();
    bool all_resolved = false;
    FUZZ_CHECK(table.SaveToTextFile(text, &all_resolved, false));
    Table from_text;
    FUZZ_CHECK(from_text.LoadFromTextFile(text));
    FUZZ_CHECK(SavedTable(from_text) == canonical);
}

} // namespace fuzz

#endif // FUZZ_TABLES_SUPPORT_H
