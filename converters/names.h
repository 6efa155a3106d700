#ifndef CONVERTERS_NAMES_H
#define CONVERTERS_NAMES_H

// Hashes and the names behind them: the process-wide tables, the text the
// XML document writes for a hash whose name is unknown, and the reader of
// text names lines shared by the names-file loader and the built-in bones
// table. The text tables' own forms are in table_names.h.

#include <cstdint>
#include <string>
#include <unordered_map>

using NamesMap = std::unordered_map<uint32_t, std::string>;

// Names known to the object database, keyed by their hash. Filled by the
// names-file loaders only; a later entry for a hash replaces the earlier one
// and nothing is ever removed.
extern NamesMap names_map;

// Names whose stored hash is not their computed hash (UTF-8 keys, some with
// full-width characters). Fixed at start.
extern const std::unordered_map<std::string, uint32_t> hashes_exceptions;

// Returns the name names_map holds for hash, or its XML unresolved form.
std::string hash_or_name(uint32_t hash);

// Returns the hash a name text stands for: "0x..." or a digits-only text is
// the number itself (0 when it does not parse), a name of hashes_exceptions
// its listed hash, anything else its name_hash. Never fails.
uint32_t hash_or_name(const std::string &text);

// Returns the unresolved form of the XML document: "0x" and exactly eight
// lower-case hexadecimal digits ("0x0000001f").
std::string unresolved_xml_name(uint32_t hash);

// Reads text names lines ("0x1f,Bone01", one per line feed) from text up to
// its first NUL into map, a later line for a hash replacing the earlier one.
// Blanks (0x01 to 0x20) are dropped everywhere, '#' or ';' before the hash
// text starts a comment, and a last line without a line feed counts too.
// Messages name function_text. A line without a comma only warns and maps its
// hash to the empty name. Returns false, keeping the entries read so far, at
// the first hash text that is not "0x" followed by hexadecimal digits (up to
// an optional '.') with at most eight significant ones.
bool parse_names_text(const char *text, const char *function_text, NamesMap &map);

#endif // CONVERTERS_NAMES_H
