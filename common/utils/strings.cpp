/*
 * Small ASCII-only string helpers: trimming, case mapping, character-class tests, prefix and
 * suffix tests, substitution, and joining and splitting lists. Case mapping touches only A-Z and
 * a-z, so other bytes, including UTF-8 ones, pass through unchanged. The joiner can write empty
 * items as "NULL", and the splitters turn "NULL" items back into empty ones, trimming each item
 * with TrimString.
 */
#include "common/utils/strings.h"

namespace Utils {

namespace {

char lower_ascii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char upper_ascii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Trims an item and maps "NULL" to "".
void finish_item(std::string &item, bool trim_right)
{
    // Leading blanks are always removed; only the right side depends on the caller.
    TrimString(item, true, trim_right);
    if (item == "NULL")
        item.clear();
}

} // namespace

void TrimString(std::string &text, bool trim_left, bool trim_right)
{
    if (trim_left && !text.empty()) {
        size_t first = 0;
        while (first < text.size() && IsBlank(text[first]))
            first++;
        // Text made only of blanks is emptied here even when trim_right is false.
        if (first == text.size()) {
            text.clear();
            return;
        }
        text.erase(0, first);
    }

    if (trim_right && !text.empty()) {
        size_t end = text.size();
        while (end > 0 && IsBlank(text[end - 1]))
            end--;
        text.erase(end);
    }
}

bool IsEmptyString(const std::string &text)
{
    for (char c : text) {
        if (!IsBlank(c))
            return false;
    }
    return true;
}

std::string ToLowerCase(const std::string &text)
{
    std::string result(text);
    for (char &c : result)
        c = lower_ascii(c);
    return result;
}

std::string ToUpperCase(const std::string &text)
{
    std::string result(text);
    for (char &c : result)
        c = upper_ascii(c);
    return result;
}

bool IsAlphaNumeric(const std::string &text)
{
    for (char c : text) {
        if (!is_letter(c) && !is_digit(c))
            return false;
    }
    return true;
}

bool HasOnlyDigits(const std::string &text)
{
    for (char c : text) {
        if (!is_digit(c))
            return false;
    }
    return true;
}

bool BeginsWith(const std::string &text, const std::string &prefix, bool case_sensitive)
{
    if (text.size() < prefix.size())
        return false;
    // The case-insensitive path lowers both sides with the ASCII mapping, so only A-Z and a-z
    // fold.
    std::string head = text.substr(0, prefix.size());
    if (case_sensitive)
        return head == prefix;
    return ToLowerCase(head) == ToLowerCase(prefix);
}

bool EndsWith(const std::string &text, const std::string &suffix, bool case_sensitive)
{
    if (text.size() < suffix.size())
        return false;
    std::string tail = text.substr(text.size() - suffix.size());
    if (case_sensitive)
        return tail == suffix;
    return ToLowerCase(tail) == ToLowerCase(suffix);
}

uint64_t CharCount(const std::string &text, char c)
{
    uint64_t count = 0;
    for (char b : text) {
        if (b == c)
            count++;
    }
    return count;
}

void Replace(std::string &text, const std::string &from, const std::string &to)
{
    if (from.empty())
        return;
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Searching resumes after the inserted text, so a replacement that contains from is not
        // replaced again: replacing "a" by "aa" in "aa" gives "aaaa" rather than looping forever.
        pos += to.size();
    }
}

std::string ToSingleString(const std::vector<std::string> &items, const std::string &separator,
                           bool null_for_empty)
{
    std::string result;
    for (size_t i = 0; i < items.size(); i++) {
        if (i != 0)
            result += separator;
        // Empty items still get their separators, so {"a", "", "b"} joined with "," gives "a,,b",
        // or "a,NULL,b" with null_for_empty.
        if (items[i].empty()) {
            if (null_for_empty)
                result += "NULL";
        } else {
            result += items[i];
        }
    }
    return result;
}

uint64_t GetMultipleStrings(const std::string &text, std::vector<std::string> &out, char separator,
                            bool ignore_empty, bool trim_right)
{
    out.clear();
    if (ignore_empty && (text.empty() || text == "NULL"))
        return 0;

    size_t start = 0;
    for (;;) {
        size_t sep = text.find(separator, start);
        if (sep == std::string::npos)
            break;
        std::string item = text.substr(start, sep - start);
        start = sep + 1;
        if (ignore_empty && IsEmptyString(item))
            continue;
        // Items before the last are right-trimmed only when trim_right is set; the last item below
        // is always trimmed on both sides.
        finish_item(item, trim_right);
        out.push_back(item);
    }

    std::string last = text.substr(start);
    // A trailing separator leaves an empty last item, which is kept unless ignore_empty is set:
    // "a,,b," split on ',' gives "a", "", "b", "" normally and "a", "b" with ignore_empty.
    if (!(ignore_empty && IsEmptyString(last))) {
        finish_item(last, true);
        out.push_back(last);
    }
    return out.size();
}

uint64_t GetMultipleStrings(const std::string &text, std::vector<std::string> &out,
                            const std::string &separator, bool ignore_empty)
{
    out.clear();
    if (ignore_empty && (text.empty() || text == "NULL"))
        return 0;

    size_t start = 0;
    // An empty separator would match everywhere without moving on: the whole
    // text is then the one item.
    while (!separator.empty()) {
        size_t sep = text.find(separator, start);
        if (sep == std::string::npos)
            break;
        std::string item = text.substr(start, sep - start);
        // Skips the whole separator, so overlapping matches are not found: splitting "a---b" on
        // "--" gives "a" and "-b".
        start = sep + separator.size();
        if (ignore_empty && IsEmptyString(item))
            continue;
        finish_item(item, true);
        out.push_back(item);
    }

    std::string last = text.substr(start);
    if (!(ignore_empty && IsEmptyString(last))) {
        TrimString(last, true, true);
        // Unlike the items above, which always map "NULL" to "", the last item does so only with
        // ignore_empty.
        if (ignore_empty && last == "NULL")
            last.clear();
        out.push_back(last);
    }
    return out.size();
}

} // namespace Utils
