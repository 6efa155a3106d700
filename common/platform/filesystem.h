#ifndef COMMON_PLATFORM_FILESYSTEM_H
#define COMMON_PLATFORM_FILESYSTEM_H

// Platform: file status, directory creation and removal, 64-bit file
// positions, 16-bit paths, directory listing and the recursive delete.
//
// Paths are UTF-8 strings. POSIX hands their bytes to the system as they
// are; Windows turns them into UTF-16 and uses the system's wide-character
// calls only, so that a name in any script opens whatever the ANSI code
// page. A path that is not well-formed UTF-8 names no file there (EINVAL).
// A path ends at its first NUL byte. Functions that fail leave the system's
// error number in errno (as the C runtime does), so callers can print
// strerror(errno) right after the call.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace Platform {

// What the 64-bit file status says about a path. Times are seconds since
// 1970-01-01 UTC. Where the system keeps no creation time, created is the
// time of the last status change.
struct FileStatus {
    uint64_t size = 0;
    int64_t modified = 0;
    int64_t created = 0;
    int64_t accessed = 0;
    bool is_regular = false;
    bool is_dir = false;
};

// The 64-bit file status of path (links followed). False, with errno set,
// when the path cannot be examined.
bool Stat64(const std::string &path, FileStatus *status);

// Creates one directory. Returns 0, or -1 with errno set (EEXIST when
// something exists under that name already).
int Mkdir(const std::string &path);

// Removes a file or a link, never a directory. Returns 0, or -1 with errno
// set (ENOENT when nothing exists under that name).
int RemoveFile(const std::string &path);

// Removes an empty directory. Returns 0, or -1 with errno set.
int RemoveEmptyDir(const std::string &path);

// fopen: opens path with the C runtime mode given. NULL with errno set.
FILE *OpenFile(const std::string &path, const char *mode);

// rename: gives the file or directory old_path the name new_path. Returns 0,
// or -1 with errno set.
int RenameFile(const std::string &old_path, const std::string &new_path);

// Opens an existing regular file with the C runtime mode given, one that
// reads ("r", "rb", or with "+" for reading and writing).
// Something that is not a regular file (a directory, a pipe, a device) is
// refused without blocking: NULL with errno EISDIR for a directory, EINVAL
// for the other kinds.
FILE *OpenRegularFile(const std::string &path, const char *mode);

// True when path names the very file that is open as file (the same file on
// the same volume, whatever the spelling or link used). False when path
// cannot be examined.
bool IsSameFile(FILE *file, const std::string &path);

// 64-bit positioning of a C runtime file. Seek64 returns 0 or -1; Tell64
// returns the position or -1.
int Seek64(FILE *file, int64_t offset, int whence);
int64_t Tell64(FILE *file);

// Runs print on a C runtime stream that collects its bytes in memory, and
// stores them in out (replaced only on success). False when no such stream
// can be had, print returns false or the stream reports an error.
bool PrintToMemory(const std::function<bool(FILE *)> &print, std::string *out);

// 16-bit paths. The units are UTF-16: surrogate pairs are kept whole when
// the path goes to a system that takes 8-bit paths.
//
// The UTF-8 form of a 16-bit path, up to its first 0 unit. A pair of
// surrogates gives the four bytes of its character; a lone surrogate gives
// its own three-byte form, so that distinct paths stay distinct.
std::string WidePathToUtf8(const std::u16string &path);

// The UTF-16 form of a UTF-8 path, up to its first NUL byte: the reverse of
// WidePathToUtf8, the three-byte form of a lone surrogate included. False
// when the path is not well-formed UTF-8 otherwise (wide is then empty).
bool Utf8ToWidePath(const std::string &path, std::u16string *wide);

// As Mkdir, for a 16-bit path.
int WideMkdir(const std::u16string &path);

// fopen for a 16-bit path and a 16-bit mode. NULL with errno set on failure.
FILE *WideFopen(const std::u16string &path, const std::u16string &mode);

// One entry of a directory listing.
struct DirEntry {
    std::string name;
    bool is_dir = false;  // a directory, or a link to one
    bool is_link = false; // a symbolic link (never to be descended into)
};

// Lists the directory named by a search pattern of the form "<dir>\*" (or
// "*" alone for the current directory), as the Windows directory search
// takes it: "\" and "/" both separate components. The entries, "."
// and ".." left out, come sorted by name byte for byte, so that every walk
// is in the same order. Returns 0, or the system's error number when the
// directory cannot be listed (entries is then empty).
int FindFiles(const std::string &pattern, std::vector<DirEntry> *entries);

// Flags of the recursive delete, with the values the Windows shell gives
// them. Without a shell to honour them they are accepted and do nothing
// here: there is no user interface to show or hide, no confirmation to ask,
// and no recycle bin, so an undoable delete is a plain delete.
const unsigned kRemoveNoUi = 0x0614;           // no progress, prompts or error dialogs
const unsigned kRemoveAllowUndo = 0x0040;      // to the recycle bin
const unsigned kRemoveNoConfirmation = 0x0010; // no "are you sure"

// Deletes the directory path with everything in it. Symbolic links inside
// are removed as links; the delete never follows one out of the tree, and a
// path that is itself a link is refused. The paths "", "/", "." and ".."
// (and any path naming the root, the current directory or a directory that
// holds it) are refused. True when the whole tree is gone; on a failure part
// of it may be left.
bool RemoveTree(const std::string &path, unsigned flags);

// Files replaced whole. An output is written into a new file beside it and
// put in its place only once complete, so that a failed write (a full disk,
// a file-size limit, a kill) leaves the earlier file as it was. Paths are
// UTF-8; Windows gets them as UTF-16.
//
// Opens a new, empty file for binary writing in the folder of target, to
// take target's place through CommitReplacement once written and closed,
// and stores its name in *temp_path. The file is created exclusively under a
// fresh name (never one that exists) and takes the permission bits of the
// file it will replace (and, where the system allows, its owner and group).
// The checks that opening target for writing makes come first, with the
// same errors: a folder (EISDIR; EACCES on Windows) or a file that may not
// be written (EACCES) is refused. A symbolic link at target (on Windows any
// reparse point) is never followed: with replace_link it is replaced like a
// missing file, otherwise refused (ELOOP; EACCES on Windows). A target that
// exists but is no regular file (a device, a pipe) is opened itself for
// writing, as it is, and *temp_path is left empty: there is no file to
// replace. NULL with errno set when nothing could be opened.
FILE *OpenReplacement(const std::string &target, bool replace_link, std::string *temp_path);

// 16 lower-case hexadecimal digits that differ from call to call and from
// run to run: the mark in the hidden names of the new files a run makes.
std::string NewFileTag();

// The hidden name of a file that belongs to the file name: "." + name cut
// to 128 bytes (never inside a UTF-8 character) + "." + suffix; short
// enough for any file system, and recognisable should one be left behind.
std::string HiddenFileName(const std::string &name, const std::string &suffix);

// Replaces out with the start of HiddenFileName(name, suffix), before the
// suffix; without allocating when out's capacity holds it (the cut name
// takes at most 130 bytes).
void HiddenFileNameStart(const std::string &name, std::string *out);

// Puts the closed file temp_path in the place of target in one step (POSIX
// rename, Windows MoveFileExW): whoever opens target finds either the old
// file or the whole new one. Returns 0, or -1 with errno set; temp_path is
// then left for the caller to remove.
int CommitReplacement(const std::string &temp_path, const std::string &target);

// Removes a new file from OpenReplacement that will not be put in place.
// Returns 0, or -1 with errno set.
int DiscardReplacement(const std::string &temp_path);

// Opens the existing regular file path for reading without following a
// link at its last component: for files in a folder that came with the
// data, where a link could lead anywhere. The kind of file is checked on the
// file opened, so it cannot change between the check and the open. NULL
// with errno ELOOP for a link (on Windows any reparse point), EISDIR for a
// folder, EINVAL for anything else that is no regular file, or the error of
// the open.
FILE *OpenEntryNoFollow(const std::string &path, const char *mode);

} // namespace Platform

#endif // COMMON_PLATFORM_FILESYSTEM_H
