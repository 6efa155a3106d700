// The hidden names of a set's files, derived from the names they belong to.
#include "common/utils/file_set_names.h"

#include "common/platform/filesystem.h"
#include "common/platform/paths.h"
#include "common/utils/file_set.h"
#include "common/utils/files.h"
#include "common/utils/numbers.h"

namespace Utils {
namespace set_names {

const char kRecordNumber[] = "record";

std::string CanonicalFolder(const std::string &path)
{
    std::string out = NormalizePath(path);
    while (out.compare(0, 2, "./") == 0)
        out.erase(0, 2);
    // The separator after a root stays: on Windows "C:/" is the drive's
    // root and "C:" its current folder.
    while (out.size() > Platform::PathRootLength(out) + 1 && out.back() == '/')
        out.pop_back();
    return out.empty() ? "." : out;
}

namespace {

// The part of name that follows "." + tag + "-" at the end of a hidden
// name: a number or the record's mark, then ".tmp" or ".old" (the record's
// mark with ".tmp" only). True when rest is such a part.
bool is_hidden_end(std::string_view rest)
{
    if (rest.size() < 4)
        return false;
    std::string_view extension = rest.substr(rest.size() - 4);
    std::string_view number = rest.substr(0, rest.size() - 4);
    if (extension == ".tmp" && number == kRecordNumber)
        return true;
    return (extension == ".tmp" || extension == ".old") && IsNumber(number);
}

} // namespace

void HiddenName(const std::string &target, std::string_view tag, std::string_view number,
                const char *extension, std::string *out)
{
    Platform::HiddenFileNameStart(target, out);
    out->append(tag);
    out->push_back('-');
    out->append(number);
    out->append(extension);
}

std::string HiddenName(const std::string &target, std::string_view tag, std::string_view number,
                       const char *extension)
{
    std::string out;
    HiddenName(target, tag, number, extension, &out);
    return out;
}

bool IsTag(std::string_view text)
{
    return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool IsNumber(std::string_view text)
{
    return !text.empty() && text.size() <= 9 &&
           text.find_first_not_of("0123456789") == std::string_view::npos &&
           (text.size() == 1 || text[0] != '0');
}

size_t NumberOf(std::string_view text)
{
    size_t number = 0;
    for (char c : text)
        number = number * 10 + size_t(c - '0');
    return number;
}

bool IsHiddenOf(std::string_view name, std::string_view tag)
{
    // "." + a name + "." + tag + "-" + the end; the name part may hold
    // dots and even the tag itself, so every place of the mark is tried.
    if (name.size() < 2 || name[0] != '.')
        return false;
    for (size_t at = name.find(tag, 2); at != std::string_view::npos; at = name.find(tag, at + 1)) {
        size_t after = at + tag.size();
        if (name[at - 1] == '.' && at - 1 > 1 && after < name.size() && name[after] == '-' &&
            is_hidden_end(name.substr(after + 1)))
            return true;
    }
    return false;
}

bool IsHiddenOfTarget(std::string_view name, const std::string &target, std::string_view tag)
{
    std::string start;
    Platform::HiddenFileNameStart(target, &start);
    if (name.size() < start.size() + tag.size() + 1 || name.substr(0, start.size()) != start ||
        name.substr(start.size(), tag.size()) != tag || name[start.size() + tag.size()] != '-')
        return false;
    return is_hidden_end(name.substr(start.size() + tag.size() + 1));
}

std::string NameDigest(const std::string &text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return UnsignedToHexString(hash, true, false);
}

std::string NameInFolderOf(const std::string &path, const std::string &main_path)
{
    std::string folder = CanonicalFolder(path);
    size_t split = Platform::FolderPartLength(folder);
    std::string name = folder.substr(split);
    std::string parent = CanonicalFolder(folder.substr(0, split));
    std::string main_parent = CanonicalFolder(main_path.substr(0, Platform::FolderPartLength(main_path)));
    return Platform::IsSingleName(name) && parent == main_parent ? name : std::string();
}

} // namespace set_names

std::string FileSet::SetFilePath(const std::string &main_path, const char *what)
{
    size_t folder = Platform::FolderPartLength(main_path);
    std::string name = main_path.substr(folder);
    // A name cut in the hidden name ("." + name + ".", but shorter) is told
    // apart by a digest of the whole.
    std::string start;
    Platform::HiddenFileNameStart(name, &start);
    // The digest is of the name's key, so that every spelling the system
    // takes as this name (on Windows, any letter case) has the same files.
    std::string suffix = start.size() < name.size() + 2
                             ? set_names::NameDigest(Platform::EntryNameKey(name)) + "." + what
                             : std::string(what);
    return main_path.substr(0, folder) + start + suffix;
}

} // namespace Utils
