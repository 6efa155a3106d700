// Directory walks.
#include "common/utils/files.h"

#include <vector>

#include "common/debug.h"
#include "common/platform/filesystem.h"

namespace Utils {

namespace {

// Each call adds one to the uint64_t that user_data points to; CountFiles has only files reported,
// so the total is a file count.
bool count_files_visitor(const std::string &, bool, void *user_data)
{
    ++*static_cast<uint64_t *>(user_data);
    return true;
}

// Returning false at the first entry reported stops the walk, so VisitDirectory returns false as
// soon as anything is seen.
bool is_dir_empty_visitor(const std::string &, bool, void *)
{
    return false;
}

} // namespace

bool VisitDirectory(const std::string &path, bool visit_files, bool visit_dirs, bool recursive,
                    VisitDirectoryCallback visitor, void *user_data, bool show_error, bool default_result)
{
    // The listing pattern uses "\" and ends in "*": "a/b" becomes "a\b\*", and an empty path
    // becomes "*", the current directory.
    std::string pattern = WindowsPath(path);
    if (!pattern.empty() && pattern.back() != '\\')
        pattern += '\\';
    pattern += '*';

    std::vector<Platform::DirEntry> entries;
    int error = Platform::FindFiles(pattern, &entries);
    if (error != 0) {
        if (show_error)
            DebugPrintf(
                "%s: FindFirstFileExA failed on \"%s\". Windows error=0x%x\n",
                "bool Utils::VisitDirectory(const string&, bool, bool, bool, bool (*)(const string&, bool, "
                "void*), void*, bool, bool)",
                pattern.c_str(), static_cast<unsigned>(error));
        // In a nested call this value goes back to the parent: true lets the walk carry on past
        // the unlistable directory, false stops the whole walk.
        return default_result;
    }

    // With an empty path the entries of the current directory are named by
    // their bare names.
    std::string prefix = NormalizePath(path);
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';

    for (const Platform::DirEntry &entry : entries) {
        if (entry.name.empty() || entry.name == "." || entry.name == "..")
            continue;
        // When only directories are wanted, files are dropped here before their path is built.
        if (!visit_files && visit_dirs && !entry.is_dir)
            continue;
        std::string entry_path = prefix + entry.name;
        if (entry.is_dir) {
            if (visit_dirs && !visitor(entry_path, true, user_data))
                return false;
            // A link is never followed: it may lead out of the tree or
            // round in a loop.
            if (recursive && !entry.is_link &&
                !VisitDirectory(entry_path, visit_files, visit_dirs, recursive, visitor, user_data,
                                show_error, default_result))
                return false;
        } else if (visit_files && !visitor(entry_path, false, user_data)) {
            return false;
        }
    }
    return true;
}

uint64_t CountFiles(const std::string &path, bool recursive)
{
    uint64_t counter = 0;
    // The result is ignored: a walk that fails partway still returns the files counted so far.
    VisitDirectory(path, true, false, recursive, count_files_visitor, &counter, false, false);
    return counter;
}

bool IsDirectoryEmpty(const std::string &path, bool recursive)
{
    // With recursive, directories are not reported, so a tree of empty subfolders counts as empty;
    // without it, any entry makes it non-empty. A listing failure gives false.
    return VisitDirectory(path, true, !recursive, recursive, is_dir_empty_visitor, nullptr, false, false);
}

} // namespace Utils
