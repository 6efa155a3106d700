#ifndef COMMON_UTILS_STRINGS_H
#define COMMON_UTILS_STRINGS_H

// Utils: trimming, case folding, prefix and suffix tests, joining and
// splitting lists. Every helper works byte by byte on 8-bit strings. A blank
// is a byte from 0x00 to 0x20; only ASCII letters change case; the item
// "NULL" in a list stands for an empty item.

#include <cstdint>
#include <string>
#include <vector>

namespace Utils {

// True for the bytes 0x00 to 0x20.
inline bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 0x20;
}

// Removes blanks from the left and/or the right end of text.
void TrimString(std::string &text, bool trim_left = true, bool trim_right = true);

// True when every byte is blank (also for the empty text).
bool IsEmptyString(const std::string &text);

std::string ToLowerCase(const std::string &text);
std::string ToUpperCase(const std::string &text);

// True when every byte is an ASCII letter or digit; true for "".
bool IsAlphaNumeric(const std::string &text);

// True when every byte is '0' to '9'; true for "".
bool HasOnlyDigits(const std::string &text);

// Prefix and suffix tests; with case_sensitive clear ASCII letters match in
// any case. An empty prefix or suffix matches every text.
bool BeginsWith(const std::string &text, const std::string &prefix, bool case_sensitive = true);
bool EndsWith(const std::string &text, const std::string &suffix, bool case_sensitive = true);

// Number of bytes equal to c.
uint64_t CharCount(const std::string &text, char c);

// Replaces every occurrence of from, left to right, never searching the
// inserted text again. An empty from changes nothing.
void Replace(std::string &text, const std::string &from, const std::string &to);

// Joins items with separator; empty items become "NULL" when null_for_empty.
std::string ToSingleString(const std::vector<std::string> &items, const std::string &separator,
                           bool null_for_empty = true);

// Splits text at every separator byte into out (emptied first) and returns
// the number of items. Items are trimmed on the left, and on the right when
// trim_right is set (the last item always on both sides); "NULL" reads as "".
// With ignore_empty, blank items are dropped and "" or "NULL" give no item.
uint64_t GetMultipleStrings(const std::string &text, std::vector<std::string> &out, char separator = ',',
                            bool ignore_empty = false, bool trim_right = true);

// As above with a text separator; every item is trimmed on both sides. An
// empty separator gives the whole text as the one item.
uint64_t GetMultipleStrings(const std::string &text, std::vector<std::string> &out,
                            const std::string &separator, bool ignore_empty = false);

} // namespace Utils

#endif // COMMON_UTILS_STRINGS_H
