#ifndef COMMON_UTILS_FILE_SET_H
#define COMMON_UTILS_FILE_SET_H

// Utils::FileSet: files that are one document for the user (a main file and
// the files of a folder beside it), replaced together or not at all.
//
// Each new file is written whole under a hidden name beside the one it
// replaces. Commit then puts all of them in place, keeping every earlier
// file aside until the last new one is in place: when one cannot be put in
// place, those already moved are put back and the earlier set stays as it
// was. A set with a main file keeps a commit record beside it (hidden,
// RecordPath) while it works, so that a run stopped at any moment (a kill,
// a crash) is put right by the next Recover for the same main file: before
// the commit began, the new files are removed and the earlier set stands;
// once it began, the commit is completed, since every new file is whole by
// then. Either way the hidden files of the stopped run are removed.
//
// Hidden names: "." + the name (cut to 128 bytes) + "." + a tag of 16
// hexadecimal digits drawn for the set + "-" + a number + ".tmp" (a new
// file) or ".old" (an earlier file kept aside); the record is "." + the main
// file's name + ".commit".

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/platform/folder.h"

namespace Utils {

class FileSet {
public:
    // The part a folder plays in the set.
    enum class Role {
        // The folder of the main file, taken as the path leads to it. A link
        // where a file is to go is refused, never followed; a device or a
        // pipe is written as it is and takes no part in the commit.
        Main,
        // A folder that belongs to the set (the blob folder): created when
        // missing, refused when it is a link or no folder (never followed).
        // Links, pipes, devices and sockets in it are replaced by the new
        // files, never followed, written to or waited on.
        Owned,
    };

    // main_path: the set's main file, beside which the commit record is
    // kept; "" for a set without a record (a kill during its commit may then
    // leave it mixed). A set whose owned folders do not lie directly in the
    // main file's folder keeps no record either.
    explicit FileSet(const std::string &main_path = "");
    FileSet(const FileSet &) = delete;
    FileSet &operator=(const FileSet &) = delete;
    // A set not committed removes its new files and its record; the earlier
    // files stay as they were.
    ~FileSet();

    // Opens the folder at path for the set and returns its number, or -1
    // with errno set (ELOOP for a link and ENOTDIR for anything but a folder
    // where an owned folder belongs). An owned folder that is missing is
    // created first, with the missing folders on its way (but none whose
    // name holds '%' or ':'); *created (when given) tells whether this call
    // created it. Every folder is added before the first file is created.
    int AddFolder(const std::string &path, Role role, bool *created = nullptr);

    const Platform::Folder &GetFolder(int folder) const { return *folders_[size_t(folder)].folder; }

    // Opens, for binary writing, the new file that is to take the place of
    // name in folder; the caller writes it and closes it (fclose) before
    // Commit. *in_place is set when name is a device or a pipe, which is then
    // written as it is. NULL with errno set: the caller then drops the set.
    FILE *Create(int folder, const std::string &name, bool *in_place);

    // Create, then write size bytes and close: false with errno set when a
    // step fails.
    bool Write(int folder, const std::string &name, const uint8_t *data, uint64_t size);

    // Puts every new file in place at once, as far as the system lets a set
    // of files change at once. False with errno set when one cannot be put in
    // place, its path in *failed: every file then stands as before Commit.
    bool Commit(std::string *failed);

    // The path of the commit record of the set whose main file is main_path.
    static std::string RecordPath(const std::string &main_path);

    // Puts right what a stopped run left of the set whose main file is
    // main_path, as described above; true when nothing was left or all is
    // right again. False with errno set when a file cannot be moved or
    // removed (the record then stays, for the next try).
    static bool Recover(const std::string &main_path);

private:
    struct FolderEntry {
        std::unique_ptr<Platform::Folder> folder;
        Role role;
        std::string spec; // how the record names it: "" for the record's own folder
    };
    struct Entry {
        int folder;
        std::string target;
        std::string temp;
        std::string backup;
        bool kept = false; // the earlier file is kept aside as backup
    };

    std::string HiddenName(const std::string &name, const char *extension);
    std::string RecordBytes(const char *state) const;
    bool StartRecord();
    bool WriteRecord(const char *state);
    bool RemoveRecord();
    // Puts one new file in place, its earlier file kept aside; false with
    // errno set, and nothing changed, when it cannot be.
    bool PutInPlace(Entry &entry);
    // Puts the earlier file of an entry in place again, the new one back to
    // its hidden name; false when a rename fails.
    bool TakeBack(const Entry &entry);
    // Removes the new files and the record: the set is dropped.
    void Discard();

    std::string main_path_;
    std::string record_name_; // "" for a set without a record
    std::string tag_;
    unsigned next_number_ = 0;
    Platform::Folder record_folder_;
    bool record_written_ = false;
    bool settled_ = false; // committed, or left for Recover to complete
    std::vector<FolderEntry> folders_;
    std::vector<Entry> entries_;
};

} // namespace Utils

#endif // COMMON_UTILS_FILE_SET_H
