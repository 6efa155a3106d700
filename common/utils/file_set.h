#ifndef COMMON_UTILS_FILE_SET_H
#define COMMON_UTILS_FILE_SET_H

// Utils::FileSet: files that are one document for the user (a main file and
// the files of a folder beside it), replaced together.
//
// Each new file is written whole under a hidden name beside the one it
// replaces. Commit then puts all of them in place, keeping every earlier
// file aside until the last new one is in place. When one cannot be put in
// place, those already moved are put back and the earlier set stays as it
// was; should one not go back either, the commit stops half-way and says
// so, and the next Recover completes the new set.
//
// A set with a main file keeps a commit record beside it (hidden,
// RecordPath) from before its first change until its commit is over. The
// record says "writing" while new files are made and "commit" from just
// before the first file moves. From then on the set is discarded only once
// every moved file went back and the record says "writing" again; any other
// end (a failure, running out of memory included) completes the commit or
// leaves the record for the next Recover to complete. So a run killed at any
// moment is put right by the next Recover for the same main file: before
// the commit began, the new files are removed (and an owned folder the run
// made, when it is empty again) and the earlier set stands; once it began,
// the commit is completed, since every new file is whole by then. Either
// way the hidden files of the stopped run are removed. What this gives
// holds only while one run at a time works on the set: the caller keeps
// other runs away (with the lock of Platform::EntryLock), and a set
// without a record (no main file) has none of it. Nothing is synced to
// disk: this holds for a process that is killed, not for a power cut.
//
// The names of the hidden files are those of file_set_names.h; the record
// is that of file_set_record.h, read as outside input: Recover acts only on
// a record that describes the very set it is given (see there).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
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

    // How a commit ended.
    enum class Outcome {
        // Every new file is in place. An earlier file kept aside that could
        // not be removed is left, with the record, for the next Recover.
        Done,
        // Nothing changed: every earlier file stands, the new ones are gone.
        EarlierStands,
        // Stopped half-way, and the earlier files could not all be put back:
        // the record stays, and the next Recover completes the new set.
        HalfWay,
    };

    // How Recover ended. Every end but Done leaves the record in place.
    enum class Recovery {
        Done,        // nothing was left, or all is right again
        CannotTell,  // whether a record stands cannot be told (errno set): nothing was changed
        Unusable,    // a record this program cannot act on: nothing was changed
        Unreachable, // the record's owned folder is missing, a link or no folder: nothing was changed
        Failed,      // a look, a move or a removal failed (errno set): what is left stays for the next run
    };

    // A rule for the names of the files of the owned folder: true for a
    // name the set's owner could have given a file there.
    using NameRule = bool (*)(const std::string &name);

    // main_path: the set's main file, beside which the commit record is
    // kept; "" for a set without a record (a kill during its commit may then
    // leave it mixed). A set whose owned folders do not lie directly in the
    // main file's folder keeps no record either.
    explicit FileSet(const std::string &main_path = "");
    FileSet(const FileSet &) = delete;
    FileSet &operator=(const FileSet &) = delete;
    // A set not committed removes its new files, its record and the owned
    // folders it made when they are empty; the earlier files stay as they
    // were. On POSIX this takes no memory; where it would and none is left
    // (Windows), what remains stays with the record for the next Recover.
    ~FileSet();

    // Every folder of a set is added before its first file is created: an
    // AddFolder or MainFolder after that is refused (EINVAL) before it
    // touches anything.
    //
    // Opens the folder at path for the set and returns its number, or -1
    // with errno set (ELOOP for a link and ENOTDIR for anything but a folder
    // where an owned folder belongs). An owned folder that is missing is
    // created, with the missing folders on its way (but none whose name
    // holds '%' or ':'); *created (when given) tells whether this call
    // created it.
    int AddFolder(const std::string &path, Role role, bool *created = nullptr);

    // The number of the main file's folder, added with Role::Main at the
    // first call; -1 with errno set when it cannot be (EINVAL for a set
    // without a main file).
    int MainFolder();

    const Platform::Folder &GetFolder(int folder) const { return *folders_[size_t(folder)].folder; }

    // The name that new file number (in the order of creation) takes.
    const std::string &Target(size_t number) const { return entries_[number].target; }

    // True while the set keeps a commit record, with which the next Recover
    // puts right what a stopped run leaves.
    bool KeepsRecord() const { return !record_name_.empty(); }

    // Opens, for binary writing, the new file that is to take the place of
    // name in folder; the caller writes it and closes it (fclose) before
    // Commit. *in_place is set when name is a device or a pipe, which is then
    // written as it is. NULL with errno set: the caller then drops the set.
    FILE *Create(int folder, const std::string &name, bool *in_place);

    // Writes the new file that is to take the place of name in the owned
    // folder folder: size bytes at data, closed. False with errno set.
    bool Write(int folder, const std::string &name, const uint8_t *data, uint64_t size);

    // Puts every new file in place at once, as far as the system lets a set
    // of files change at once. Unless Done, *failed holds the path of the
    // file that could not be put in place, with errno set. An exception
    // (memory running out) that leaves it once the record says "commit"
    // leaves the record for the next Recover (RecordStays).
    Outcome Commit(std::string *failed);

    // True when the record stays for the next Recover to complete the set:
    // after a commit that stopped half-way or left earlier files behind, or
    // one that an exception left.
    bool RecordStays() const { return settled_ && record_written_; }

    // The path of the hidden file named what ("commit", "lock") that belongs
    // to the set whose main file is main_path: beside it, and distinct for
    // every main file name.
    static std::string SetFilePath(const std::string &main_path, const char *what);

    // The path of the commit record of the set whose main file is main_path.
    static std::string RecordPath(const std::string &main_path) { return SetFilePath(main_path, "commit"); }

    // Puts right what a stopped run left of the set whose main file is
    // main_path and whose owned folder is owned_path ("" for none), as
    // described above. The record is acted on only when it names that main
    // file and that owned folder (names compared as the system compares
    // them: on Windows in any letter case), each of its files is the main
    // file itself or a name in the owned folder that owned_names accepts,
    // no file is named twice, and every entry is in a state a run of ours
    // leaves: an earlier file kept aside goes only once its name holds a
    // file of the set. A stopped commit is completed in the order of the
    // commit, and no new file is put in place through another file's short
    // name (Windows). Every look at the disk that fails with anything but
    // "no such entry" fails the recovery before it acts on what it could
    // not see (CannotTell when it is the look for the record); what was
    // completed before stays so, with the record, for the next run. In the
    // main file's folder only the hidden names of the main file itself are
    // removed; in the owned folder those of the record's tag.
    static Recovery Recover(const std::string &main_path, const std::string &owned_path,
                            NameRule owned_names);

private:
    struct FolderEntry {
        std::unique_ptr<Platform::Folder> folder;
        Role role;
        std::string path;
        std::string spec;     // an owned folder's name in the record
        bool created = false; // made by this set
    };
    // A new file; its hidden names come from its target, the set's tag and
    // its number (its place in entries_).
    struct Entry {
        std::string target;
        uint32_t folder;
        bool existed; // an entry stood at target when the new file was made
        bool kept;    // the earlier file is kept aside
        bool linked;  // ... as a second link: target holds it still
    };
    // How one step of the commit ended.
    enum class Step { Done, Undone, Stuck };

    // The hidden names of new file number and of its earlier file kept
    // aside, built without allocating (the set's cleanup runs in its
    // destructor, also when memory has run out, and the commit's failures
    // need them once files have moved); each stays valid until the next
    // call of the same function.
    const std::string &TempName(size_t number) const;
    const std::string &BackupName(size_t number) const;
    void HiddenName(size_t number, const char *extension, std::string *out) const;
    bool MayAddFolder();
    // The main file's name within its folder.
    std::string_view MainName() const;
    // Starts the record when it is due, then adds the entry of the new file
    // that is to take name in folder; false with errno set.
    bool AddEntry(int folder, const std::string &name);
    // Keeps the entry just added when its new file was made (existed: an
    // entry stood at its name), else drops it; returns made, errno kept.
    bool KeepEntry(bool made, bool existed);
    bool StartRecord();
    // Replaces the record by one in state, through record_temp_; takes no
    // memory of its own on POSIX.
    bool WriteRecord(const char *state);
    bool WriteRecordTo(FILE *file, const char *state) const;
    bool RemoveRecord();
    // Sets *failed to the path of entry number, in room kept for it before
    // the commit moved anything.
    void FailedPath(size_t number, std::string *failed) const;
    // Puts the new file of entry number in place, its earlier file kept
    // aside. Undone: nothing changed (errno set). Stuck: the earlier file
    // was kept aside and cannot be put back.
    Step PutInPlace(size_t number);
    // Puts the earlier file of entry number in place again, the new one back
    // under its hidden name; false when a rename fails.
    bool TakeBack(size_t number);
    // Removes the new files, the owned folders made and left empty, and the
    // record (which stays when a new file cannot be removed): the set is
    // dropped.
    void Discard();

    std::string main_path_;
    std::string record_name_; // "" for a set without a record
    std::string record_temp_; // the record's replacement, named once the record is started
    std::string tag_;
    Platform::Folder record_folder_;
    bool record_written_ = false;
    bool settled_ = false;   // committed, or left for Recover to complete: never discarded
    bool leftovers_ = false; // a hidden file could not be removed: the record stays for Recover
    int main_folder_ = -1;
    std::vector<FolderEntry> folders_;
    std::vector<Entry> entries_;
    mutable std::string temp_name_;   // TempName's, with room for any hidden name
    mutable std::string backup_name_; // BackupName's, likewise
};

} // namespace Utils

#endif // COMMON_UTILS_FILE_SET_H
