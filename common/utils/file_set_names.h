#ifndef COMMON_UTILS_FILE_SET_NAMES_H
#define COMMON_UTILS_FILE_SET_NAMES_H

// The names of the hidden files of a set (Utils::FileSet), and of its
// folders as the record names them. Every hidden name is derived from the
// name of the file it belongs to, never read from disk:
//
//   "." + target (cut to 128 bytes) + "." + tag + "-" + number + ".tmp"
//       the new file number of the set, to take target's place
//   ... + ".old"   the earlier file at target, kept aside during the commit
//   "." + main file + "." + tag + "-record.tmp"
//       the record's own replacement, beside the main file
//
// where tag is 16 lower-case hexadecimal digits drawn for the set. For the
// files of the set's main file only: "." + main file + ".commit" (the
// record) and ".lock" (the lock), with a digest of the whole name before
// "commit" or "lock" when the name is cut (FileSet::SetFilePath).
//
// For the units of Utils::FileSet only.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Utils {
namespace set_names {

// Replaces out with the hidden name of the new file (extension ".tmp") or
// of the earlier file kept aside (".old") that belongs to target as entry
// number of the set tagged tag; takes no new memory when out has the room
// (one of kMaxHiddenName bytes).
void HiddenName(const std::string &target, std::string_view tag, std::string_view number,
                const char *extension, std::string *out);
std::string HiddenName(const std::string &target, std::string_view tag, std::string_view number,
                       const char *extension);

// The longest hidden name: "." + 128 bytes + "." + tag + "-" + 20 digits +
// ".tmp".
const size_t kMaxHiddenName = 1 + 128 + 1 + 16 + 1 + 20 + 4;

// The record's replacement: HiddenName(main file, tag, kRecordNumber, ".tmp").
extern const char kRecordNumber[];

// A set's tag: 16 lower-case hexadecimal digits.
bool IsTag(std::string_view text);

// An entry's number: decimal, at most 9 digits, no leading zero.
bool IsNumber(std::string_view text);
size_t NumberOf(std::string_view text);

// True for the hidden names of every file of the set tagged tag: any
// target's new file or earlier file, or the record's replacement.
bool IsHiddenOf(std::string_view name, std::string_view tag);

// True for the hidden names that belong to target in the set tagged tag:
// its new file and earlier file of any number, and the record's
// replacement when target is the main file.
bool IsHiddenOfTarget(std::string_view name, const std::string &target, std::string_view tag);

// The order in which a commit puts the new files of targets in place, and
// in which a recovery completes them: every name that may be a short (8.3)
// name first, else as given. Once such a name holds its own file, no file
// put in place later can take it as its short name and be reached through
// it.
// target_of(i) gives the target of file i, of count.
template <typename TargetOf> std::vector<size_t> CommitOrder(size_t count, TargetOf target_of)
{
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; i++)
        order[i] = i;
    // Every short name holds a '~'.
    std::stable_partition(order.begin(), order.end(), [&target_of](size_t i) {
        return std::string_view(target_of(i)).find('~') != std::string_view::npos;
    });
    return order;
}

// 64 bits of FNV-1a over text, as 16 hexadecimal digits.
std::string NameDigest(const std::string &text);

// A folder path in one spelling, for comparing two of them: separators as
// NormalizePath makes them, without "./" in front or "/" at the end but
// the one that follows a root ("/", and on Windows "C:/", the drive's root,
// apart from "C:", its current folder); "." for the current folder.
std::string CanonicalFolder(const std::string &path);

// The name of the folder at path when it lies directly in the folder of
// the file main_path (as the record names an owned folder); "" otherwise.
std::string NameInFolderOf(const std::string &path, const std::string &main_path);

} // namespace set_names
} // namespace Utils

#endif // COMMON_UTILS_FILE_SET_NAMES_H
