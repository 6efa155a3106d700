#ifndef COMMON_UTILS_FILES_H
#define COMMON_UTILS_FILES_H

// Utils: whole files, paths and directories.
//
// Paths are 8-bit strings in UTF-8 (common/platform/filesystem.h hands them
// to the system); "/" and "\" both separate components on input, and the
// helpers that build paths join with "/". The root of a path (a drive, or on
// Windows a network share or device path such as "\\server\share",
// "\\?\C:", "\\.\C:"; common/platform/paths.h) and a component holding ":"
// (a drive) or "%" (an unexpanded environment reference) are never created
// as directories. Files are opened and closed within one call.
//
// Whole-file buffers come from new[] and are released by the caller with
// delete[]; the buffer of an empty file is a valid array of length 0.
//
// show_error prints the reason of a failure on standard error; build_path
// creates the missing directories of a path before writing it. Only the
// reads, the writes and VisitDirectory ever print.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Platform {
class Folder;
}

namespace Utils {

// --- Status ----------------------------------------------------------------

// True when path names an existing regular file.
bool FileExists(const std::string &path);

// True when path names an existing directory; one trailing separator is
// accepted.
bool DirExists(const std::string &path);

// Size of the file in bytes; all ones when it cannot be examined.
uint64_t GetFileSize(const std::string &path);

// Modification, creation and access times in seconds since 1970 (UTC);
// any pointer may be NULL. False when the file cannot be examined.
bool GetFileDate(const std::string &path, int64_t *modified, int64_t *created, int64_t *accessed);

// --- Whole-file reads ------------------------------------------------------

// The whole file in a new[] buffer, its size stored in *size; NULL (and
// *size untouched) when the file cannot be opened, is not a regular file,
// or cannot be read whole. The open-failure message has no final newline.
uint8_t *ReadFile(const std::string &path, uint64_t *size, bool show_error = true);

// size bytes read from offset in a new[] buffer; NULL when the file cannot
// be opened or the region passes its end.
uint8_t *ReadFileFrom(const std::string &path, uint64_t offset, uint64_t size, bool show_error = true);

// Replaces text with the file's bytes up to its first NUL, as stored (CR LF
// and a byte-order mark stay). False, text untouched, when it cannot be read.
bool ReadTextFile(const std::string &path, std::string &text, bool show_error = true);

// How ReadFolderEntry and MeasureFolderEntry ended.
enum class EntryRead {
    Done,     // *data holds the whole file (ReadFolderEntry), *size its size
    NotAFile, // a link, a folder or anything else that is no regular file
    TooLarge, // more than the bytes allowed
    Failed,   // it cannot be opened or read (reported with show_error)
};

// Reads the whole file name of a folder that came with the data, where a
// link could lead anywhere: a link is never followed, and the file opened
// must be a regular file of at most max_size bytes (a pipe or a device is
// never read). Done: *data is a new[] buffer and *size its length.
// TooLarge: *size is the file's length. NotAFile and TooLarge print nothing,
// so that the caller can say why; Failed prints what ReadFile prints, for
// the entry's path.
EntryRead ReadFolderEntry(const Platform::Folder &folder, const std::string &name, uint64_t max_size,
                          uint8_t **data, uint64_t *size, bool show_error = true);

// The size of the file name of such a folder, as ReadFolderEntry would find
// it, without opening it: Done, NotAFile, or Failed (reported as a failed
// open with show_error).
EntryRead MeasureFolderEntry(const Platform::Folder &folder, const std::string &name, uint64_t *size,
                             bool show_error = true);

// --- Directories -----------------------------------------------------------

// True when the directory was created or exists already.
bool Mkdir(const std::string &path);

// True when the file was removed or did not exist. Never removes a directory.
bool RemoveFile(const std::string &path);

// True when the empty directory was removed or did not exist.
bool RemoveEmptyDir(const std::string &path);

// Deletes a directory with everything in it; true when path is not an
// existing directory or when the whole tree is gone. Symbolic links are
// removed, never followed; "", the root, the current folder and every
// folder that holds it ("/", ".", "..", however spelled) are refused before
// anything is deleted. show_ui, allow_undo and confirm are the Windows
// shell's options and have no effect elsewhere (there an undoable delete is
// a plain one).
bool RemoveDirFull(const std::string &path, bool show_ui = false, bool allow_undo = false,
                   bool confirm = false);

// Renames a file (the C runtime's rename); false when it fails.
bool RenameFile(const std::string &old_path, const std::string &new_path);

// Creates the directories of path, outermost first, passing over those that
// exist, its root (a leading separator, a share or a device path) and
// components holding "%" or ":"; with last_is_dir the whole path is made a
// directory as well. False when a directory cannot be created.
bool CreatePath(const std::string &path, bool last_is_dir = false);
bool CreatePath(const std::u16string &path, bool last_is_dir = false);

// CreatePath(path, false), then fopen(path, mode); NULL when either fails.
FILE *fopen_create_path(const std::string &path, const char *mode);
FILE *fopen_create_path(const std::u16string &path, const char *mode);

// --- Whole-file writes -----------------------------------------------------
//
// A file is never rewritten in place: the bytes go into a new file beside it
// (Platform::OpenReplacement), which takes its place only once complete and
// closed. A failed write leaves the earlier file as it was and no new file
// behind. A device or a pipe is written as it is (a pipe that no one reads
// is refused at once); a symbolic link is refused, neither followed nor
// replaced. Messages name the file itself, with the system's reason for the
// step that failed. Files that must change together: Utils::FileSet.

// Writes size bytes of data as the whole file. Returns the count written
// (0 when the bytes could not all be flushed, closed and put in place), or
// all ones when the file cannot be opened, which is reported with
// show_error.
uint64_t WriteFileST(const std::string &path, const uint8_t *data, uint64_t size, bool show_error = true,
                     bool build_path = false);
uint64_t WriteFileST(const std::u16string &path, const uint8_t *data, uint64_t size, bool show_error = true,
                     bool build_path = false);

// True when every byte was written and the file put in place; a failure
// after the open is reported with show_error.
bool WriteFileBool(const std::string &path, const uint8_t *data, uint64_t size, bool show_error = true,
                   bool build_path = false);
bool WriteFileBool(const std::u16string &path, const uint8_t *data, uint64_t size, bool show_error = true,
                   bool build_path = false);

// Prints why path cannot be written: "Cannot open for overwrite/create, the
// file ..." with the system's reason (errno) on the next line.
void ReportWriteFailure(const std::string &path);

// Flushes and closes file, into which writing has failed with error (0 when
// it has not); false with errno set to the error of the first step that
// failed: the writing, the flush or the close.
bool FlushAndClose(FILE *file, int error);

// Prints why path cannot be read: "Cannot open file ... for reading." with
// the system's reason (errno) on the next line, which has no line end.
void ReportReadFailure(const std::string &path);

class FileSet;

// A text file written a piece at a time, with CR LF line ends on every
// system, and replaced whole as WriteFileBool replaces a file: the pieces go
// into a new file beside the target, which takes the target's place only on
// Commit. A writer dropped without Commit removes its new file. Prints
// nothing: the caller says what failed.
class TextFileWriter {
public:
    TextFileWriter() = default;
    TextFileWriter(const TextFileWriter &) = delete;
    TextFileWriter &operator=(const TextFileWriter &) = delete;
    ~TextFileWriter();

    // Opens the new file that is to replace path (Platform::OpenReplacement,
    // a link at path refused). With set, the new file is one of the set's
    // (the set's main file, path): Close then completes it, and the set puts
    // it in place with the others. False, with errno set, when it cannot be
    // opened.
    bool Open(const std::string &path, FileSet *set = nullptr);

    // Appends text whose line ends are LF; each LF is written as CR LF. Once
    // a write has failed the rest is dropped and Commit fails.
    void Write(const char *text, size_t size);
    void Write(const std::string &text) { Write(text.data(), text.size()); }

    // Appends line, which holds no LF, and the line end CR LF.
    void WriteLine(const char *line, size_t size);
    void WriteLine(const std::string &line) { WriteLine(line.data(), line.size()); }

    // For a file of its own: writes what is buffered, closes the file and
    // puts it in place. False, with errno set, when a write, the close or
    // the rename failed; the new file is then removed and the target left
    // as it was. EINVAL for a file of a set.
    bool Commit();

    // For a file of a set: writes what is buffered and closes the file,
    // which the set's commit then puts in place. False, with errno set, when
    // a write or the close failed. EINVAL for a file of its own.
    bool Close();

private:
    // Copies size bytes into the buffer, writing it out whenever it fills.
    void Append(const char *bytes, size_t size);
    bool Flush();
    // Writes what is buffered and closes the file; false with errno set.
    bool FlushAndClose();

    FILE *file_ = nullptr;
    std::string target_;
    std::string temp_path_; // "" when the target is written in place
    bool in_set_ = false;
    std::unique_ptr<char[]> buffer_; // converted text not yet written
    size_t used_ = 0;
    bool failed_ = false;
};

// Copies size bytes from the current position of from to the current
// position of to, through one buffer of at most 16 MiB. False on a short
// read or write.
bool DoCopyFile(FILE *from, FILE *to, uint64_t size);

// Copies the whole file; false when either file cannot be opened, when
// both paths name the same file (left untouched), or the copy (target
// closed included) fails. Prints nothing.
bool DoCopyFile(const std::string &from, const std::string &to, bool build_path = false);

// --- Paths -----------------------------------------------------------------

// The part after the last "/" or "\"; the whole path when it has neither.
std::string GetFileNameString(const std::string &path);

// The part before the last "/" or "\"; the whole path when it has neither.
std::string GetDirNameString(const std::string &path);

// "\" turned into "/" and every run of separators collapsed to one, except
// where the system reads two at the start as the opening of a root: on
// Windows "\\server\share", "\\?\C:\x" and "\\.\C:\x" keep their two
// ("//server/share", "//?/C:/x"); on POSIX "//x" becomes "/x".
std::string NormalizePath(const std::string &path);

// dir and name joined with "/" and normalised (NormalizePath); name alone
// for an empty dir.
std::string MakePathString(const std::string &dir, const std::string &name);

// Copy with every "/" turned into "\".
std::string WindowsPath(const std::string &path);

// --- Directory walks -------------------------------------------------------

// Called for each entry reported; false stops the walk.
typedef bool (*VisitDirectoryCallback)(const std::string &path, bool is_dir, void *user_data);

// Walks path depth first in name order, a directory reported before its
// contents; links to directories are reported but never descended into. An
// empty path walks the current directory with bare names as entry paths.
// Returns true when the walk ran to its end, false when a visitor stopped
// it, and default_result when a directory on the way cannot be listed
// (reported with show_error).
bool VisitDirectory(const std::string &path, bool visit_files, bool visit_dirs, bool recursive,
                    VisitDirectoryCallback visitor, void *user_data, bool show_error = false,
                    bool default_result = false);

// Number of files in path (and below it with recursive); 0 when it cannot be
// listed.
uint64_t CountFiles(const std::string &path, bool recursive = false);

// True when path holds no entry (with recursive: no file anywhere below it);
// false when it cannot be listed.
bool IsDirectoryEmpty(const std::string &path, bool recursive = false);

} // namespace Utils

#endif // COMMON_UTILS_FILES_H
