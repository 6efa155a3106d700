#ifndef COMMON_PLATFORM_FOLDER_H
#define COMMON_PLATFORM_FOLDER_H

// Platform: a folder held open while its entries are read, written, renamed
// and removed by name, so that no part of its path can be swapped for a
// link half-way through. POSIX reaches every entry relative to the open
// folder (openat and its kin, links never followed); Windows holds the
// folder open without delete sharing, so that it can be neither removed
// nor renamed meanwhile, and opens the entries through its path with
// reparse points never followed.
//
// Names are single components in UTF-8 (Platform::IsSingleName): every
// function refuses any other name with EINVAL, before it touches anything,
// so that no caller can reach outside the folder through a name. Functions
// that fail leave the system's error number in errno, and ENOENT only where
// the system says that nothing stands at the name (on Windows
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND): any other failure, such as
// a lost network path, tells nothing of what stands there. Tests make these
// calls fail through common/platform/fault_injection.h.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Platform {

// What an entry is, as the entry itself says (a link is not followed).
enum class EntryKind {
    Missing, // nothing of that name
    Unknown, // it cannot be examined (errno set): neither there nor absent
    File,    // a regular file
    Folder,
    Link,    // a symbolic link; on Windows any reparse point
    Special, // a pipe, a device or a socket
};

// How a new file treats an entry of another kind at the name it is to take.
struct ReplaceRules {
    // A link at the name: replaced like a missing file (true), or refused
    // with ELOOP (EACCES on Windows). Never followed.
    bool replace_link = false;
    // A pipe, a device or a socket at the name: replaced like a missing file
    // (true), or opened itself and written as it is (false). A pipe that no
    // one reads is refused at once (ENXIO) rather than waited for.
    bool replace_special = false;
};

class Folder {
public:
    Folder() = default;
    ~Folder();
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    Folder(Folder &&other) noexcept;
    Folder &operator=(Folder &&other) noexcept;

    // Opens the folder at path ("" for the current folder). With
    // refuse_link a link at path itself is refused (ELOOP), never followed;
    // the folders on the way to it are followed as the system follows them.
    // Anything but a folder is refused with ENOTDIR (ENOENT on Windows, as
    // its own calls answer for a file taken as a folder). Where the system
    // opens a folder for searching alone (Linux), no right to list it is
    // needed: only List asks for that. False with errno set.
    bool Open(const std::string &path, bool refuse_link);

    // Lets the folder go; on Windows it may be removed or renamed again.
    void Close();

    bool IsOpen() const { return handle_ != kClosed; }

    // The path given to Open.
    const std::string &Path() const { return path_; }

    // The path of the entry name, for messages and for whoever must open it
    // by path: the folder's path and name joined with "/", or name right
    // after a path that ends in a separator or is a drive alone ("C:name"
    // on Windows, in the drive's current folder).
    std::string EntryPath(const std::string &name) const;
    // The same into *out, which takes no new memory when it has the room.
    void EntryPath(const std::string &name, std::string *out) const;

    // What stands at name. Missing only when the system says that nothing
    // does; any other failure of the look (or a name that is not one
    // entry's, EINVAL) is Unknown, with errno set.
    EntryKind Kind(const std::string &name) const;

    // The size of the regular file name, as the entry itself says (a link
    // is not followed). 0, or -1 with errno ELOOP for a link, EISDIR for a
    // folder, EINVAL for anything else that is no regular file, or the
    // error of the look.
    int Measure(const std::string &name, uint64_t *size) const;

    // Reads the whole regular file name, of at most max_size bytes, into a
    // new[] buffer (*data, its length in *size), through one open that never
    // follows a link; the kind and size are those of the file opened, so a
    // pipe or a device is never read or waited on. 0, or -1 with errno
    // ELOOP, EISDIR or EINVAL as Measure says, EFBIG when the file is larger
    // than max_size (*size is its size), ENOMEM when no buffer can be had,
    // EIO when it gives fewer bytes than its size, or the system's error.
    int ReadWhole(const std::string &name, uint64_t max_size, uint8_t **data, uint64_t *size) const;

    // Creates the new file temp_name exclusively (EEXIST when the name is
    // taken) and opens it for binary writing, to take name's place once
    // complete. It takes the permission bits of the regular file at name
    // (and, where the system lets us, its owner and group). What opening
    // name for writing would refuse is refused first: a folder (EISDIR;
    // EACCES on Windows), a file that may not be written (EACCES); a link or
    // a special file as rules say. When rules say a special file is written
    // as it is, it is opened and returned with *in_place set, and no new
    // file is made. *existed (when given) tells whether an entry was found
    // at name, which the new file is then to replace. NULL with errno set.
    FILE *CreateReplacement(const std::string &name, const std::string &temp_name, ReplaceRules rules,
                            bool *in_place, bool *existed = nullptr) const;

    // CreateReplacement, then writes the size bytes at data and closes the
    // new file, through the system's own calls. rules must replace special
    // files (nothing is written in place; EINVAL otherwise). 0, or -1 with
    // errno set (the new file is then removed again).
    int WriteReplacement(const std::string &name, const std::string &temp_name, ReplaceRules rules,
                         const void *data, uint64_t size, bool *existed) const;

    // Gives backup_name (which must not exist) the file that name holds,
    // so that it outlives name's replacement. name may still hold it after
    // (POSIX: a second link; *linked is then set) or not (Windows, or a file
    // system without links: a rename). A folder is refused as writing it
    // would be (EISDIR; EACCES on Windows). 0, or -1 with errno set.
    int KeepAside(const std::string &name, const std::string &backup_name, bool *linked) const;

    // Renames the entry from to, in one step, replacing whatever to names
    // but a folder. 0, or -1 with errno set.
    int Rename(const std::string &from, const std::string &to) const;

    // Puts the new file temp_name in the place of name, in one step. With
    // earlier_linked, name still holds the file that KeepAside kept aside as
    // a second link (POSIX), which is replaced; otherwise nothing may stand
    // at name: EEXIST when something does, and on Windows also when name
    // reaches another file through its short name (a rename there never
    // replaces, since KeepAside moved the earlier file away). 0, or -1 with
    // errno set.
    int PutInPlace(const std::string &temp_name, const std::string &name, bool earlier_linked) const;

    // Removes the entry name: a file, a link or a special file, never a
    // folder (EISDIR). 0, or -1 with errno set.
    int Remove(const std::string &name) const;

    // Removes the folder name when it is empty (ENOTEMPTY otherwise); a link
    // is not removed (ENOTDIR). 0, or -1 with errno set.
    int RemoveEmptyFolder(const std::string &name) const;

    // The names of the entries, "." and ".." left out, in no set order. 0,
    // or the system's error number (names is then empty).
    int List(std::vector<std::string> *names) const;

    // Whether name now reaches an entry whose own name is another: on
    // Windows the short (8.3) name of a file with a longer name, where no
    // entry of that very name stands. The test for a name that is to be
    // read. *alias is never set on POSIX, where a file has no second
    // spelling. 0, or -1 with errno set when the folder cannot be searched
    // (then nobody can tell).
    int IsAliasOfOther(const std::string &name, bool *alias) const;

    // Whether IsAliasOfOther holds, or another entry has name as its short
    // name while an entry of that very name stands and hides it: once that
    // entry is moved away, name reaches the other one. Where short names
    // are made from a hash of the long name without a look at the names
    // already there (wine, some network file servers), both may stand. The
    // test for a name that a new file is to take. 0, or -1 with errno set
    // when the folder cannot be read.
    int MayBeAliasOfOther(const std::string &name, bool *alias) const;

private:
    friend class EntryLock; // locks an entry through the folder's handle

    // True when every name is one entry's name (IsSingleName); false with
    // errno EINVAL otherwise.
    static bool Single(const std::string &name);
    static bool Single(const std::string &first, const std::string &second);

    static const intptr_t kClosed = -1;
    std::string path_;
    intptr_t handle_ = kClosed; // a descriptor on POSIX, a HANDLE on Windows
};

// True when a file or folder made under name keeps exactly that name.
// Windows drops the dots and blanks at the end of a name, so that "a." and
// "a " name the folder "a"; POSIX keeps every name as given.
bool KeepsNameAsGiven(const std::string &name);

} // namespace Platform

#endif // COMMON_PLATFORM_FOLDER_H
