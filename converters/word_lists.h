#ifndef CONVERTERS_WORD_LISTS_H
#define CONVERTERS_WORD_LISTS_H

#include <string>
#include <vector>

// The fixed word lists from which the material and texture crackers build
// their candidate names. They are built before main runs, in the order
// declared here, and never change afterwards. The order of each list is the
// order in which candidates are tried; repeated words are kept where they
// stand and simply tried again.

// Dictionary words of material and texture names (685 entries, 677 distinct).
extern const std::vector<std::string> small_dictionary;
// Animation names; no operation reads them, and their contents are not known
// to us, so the list is kept empty.
extern const std::vector<std::string> anim_strings;
// Stage and prop words; no operation reads them, and their contents are not
// known to us, so the list is kept empty.
extern const std::vector<std::string> small_dictionary_stages;
// Texture type suffixes of texture file names (16 entries).
extern const std::vector<std::string> texture_types;
// Three-letter character codes (35 entries).
extern const std::vector<std::string> char_codes;

#endif // CONVERTERS_WORD_LISTS_H
