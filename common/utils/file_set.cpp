// Files replaced together: new files under hidden names, and a commit that
// puts them in place with the earlier files kept aside, under a record that
// lets the next run complete or undo a run that was stopped (its recovery
// is in file_set_recover.cpp).
#include "common/utils/file_set.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <new>

#include "common/platform/filesystem.h"
#include "common/platform/paths.h"
#include "common/utils/file_set_names.h"
#include "common/utils/file_set_record.h"
#include "common/utils/files.h"

namespace Utils {

namespace {

const Platform::ReplaceRules kMainRules = {false, false};
const Platform::ReplaceRules kOwnedRules = {true, true};

// Writes size bytes into file and closes it, as FlushAndClose says.
bool write_and_close(FILE *file, const void *data, uint64_t size)
{
    bool written = size == 0 || std::fwrite(data, 1, static_cast<size_t>(size), file) == size;
    return FlushAndClose(file, written ? 0 : errno);
}

} // namespace

FileSet::FileSet(const std::string &main_path) : main_path_(main_path)
{
    temp_name_.reserve(set_names::kMaxHiddenName);
    backup_name_.reserve(set_names::kMaxHiddenName);
    size_t split = Platform::FolderPartLength(main_path);
    if (main_path.empty() || !Platform::IsSingleName(main_path.substr(split)))
        return;
    record_name_ = RecordPath(main_path).substr(split);
    tag_ = Platform::NewFileTag();
}

FileSet::~FileSet()
{
    if (settled_)
        return;
    try {
        Discard();
    } catch (const std::bad_alloc &) {
        // Where the system's calls need memory of their own (Windows takes
        // paths in UTF-16): what is left stays with the record, for the next
        // Recover.
    }
}

void FileSet::HiddenName(size_t number, const char *extension, std::string *out) const
{
    char digits[24];
    char *end = std::to_chars(digits, digits + sizeof(digits), number).ptr;
    set_names::HiddenName(entries_[number].target, tag_, std::string_view(digits, size_t(end - digits)),
                          extension, out);
}

const std::string &FileSet::TempName(size_t number) const
{
    HiddenName(number, ".tmp", &temp_name_);
    return temp_name_;
}

const std::string &FileSet::BackupName(size_t number) const
{
    HiddenName(number, ".old", &backup_name_);
    return backup_name_;
}

std::string_view FileSet::MainName() const
{
    return std::string_view(main_path_).substr(Platform::FolderPartLength(main_path_));
}

bool FileSet::MayAddFolder()
{
    if (entries_.empty() && !settled_)
        return true;
    errno = EINVAL; // a folder after the first file
    return false;
}

int FileSet::AddFolder(const std::string &path, Role role, bool *created)
{
    if (created)
        *created = false;
    if (!MayAddFolder())
        return -1;
    FolderEntry entry;
    entry.folder.reset(new Platform::Folder);
    entry.role = role;
    entry.path = path;
    if (role == Role::Owned && !record_name_.empty()) {
        // The record names its one owned folder, directly in the main file's
        // folder, before any change; a set it could not name keeps none.
        if (record_written_) {
            errno = EINVAL;
            return -1;
        }
        entry.spec = set_names::NameInFolderOf(path, main_path_);
        bool owned_before = std::any_of(folders_.begin(), folders_.end(),
                                        [](const FolderEntry &folder) { return folder.role == Role::Owned; });
        if (entry.spec.empty() || owned_before)
            record_name_.clear();
    }

    if (role == Role::Main) {
        if (!entry.folder->Open(path, false))
            return -1;
    } else if (!entry.folder->Open(path, true)) {
        if (errno != ENOENT)
            return -1;
        // Made here: the folders on its way first, then the folder itself,
        // unless its name holds '%' or ':' (it is then opened as it is). The
        // record comes before the folder, so that the next run removes a
        // folder that a killed run made and left empty.
        const std::string folder_path = set_names::CanonicalFolder(path);
        const std::string name = folder_path.substr(Platform::FolderPartLength(folder_path));
        entry.created = name.find_first_of("%:") == std::string::npos;
        folders_.push_back(std::move(entry));
        FolderEntry &added = folders_.back();
        bool made = CreatePath(path, false) && (!added.created || record_name_.empty() || StartRecord());
        if (made && added.created) {
            if (Platform::Mkdir(path) != 0) {
                made = errno == EEXIST;
                added.created = false;
            }
        }
        if (made && added.created && created)
            *created = true;
        if (!made || !added.folder->Open(path, true)) {
            int error = errno;
            if (added.created)
                Platform::RemoveEmptyDir(path);
            folders_.pop_back();
            errno = error;
            return -1;
        }
        return int(folders_.size()) - 1;
    }
    folders_.push_back(std::move(entry));
    return int(folders_.size()) - 1;
}

int FileSet::MainFolder()
{
    if (main_folder_ < 0) {
        if (main_path_.empty()) {
            errno = EINVAL;
            return -1;
        }
        main_folder_ = AddFolder(main_path_.substr(0, Platform::FolderPartLength(main_path_)), Role::Main);
    }
    return main_folder_;
}

bool FileSet::AddEntry(int folder, const std::string &name)
{
    if (!record_name_.empty() && !record_written_ && !StartRecord())
        return false;
    entries_.push_back({name, uint32_t(folder), false, false, false});
    return true;
}

bool FileSet::KeepEntry(bool made, bool existed)
{
    if (made) {
        entries_.back().existed = existed;
        return true;
    }
    int error = errno;
    entries_.pop_back();
    errno = error;
    return false;
}

FILE *FileSet::Create(int folder, const std::string &name, bool *in_place)
{
    *in_place = false;
    if (!AddEntry(folder, name))
        return nullptr;
    const FolderEntry &owner = folders_[size_t(folder)];
    bool existed = false;
    FILE *file = owner.folder->CreateReplacement(name, TempName(entries_.size() - 1),
                                                 owner.role == Role::Owned ? kOwnedRules : kMainRules,
                                                 in_place, &existed);
    KeepEntry(file && !*in_place, existed); // a device or a pipe is no file of the set
    return file;
}

bool FileSet::Write(int folder, const std::string &name, const uint8_t *data, uint64_t size)
{
    const FolderEntry &owner = folders_[size_t(folder)];
    if (owner.role != Role::Owned) {
        bool in_place = false;
        FILE *file = Create(folder, name, &in_place);
        return file && write_and_close(file, data, size);
    }
    if (!AddEntry(folder, name))
        return false;
    bool existed = false;
    bool made = owner.folder->WriteReplacement(name, TempName(entries_.size() - 1), kOwnedRules, data, size,
                                               &existed) == 0;
    return KeepEntry(made, existed);
}

bool FileSet::StartRecord()
{
    std::string folder = main_path_.substr(0, Platform::FolderPartLength(main_path_));
    if (!record_folder_.Open(folder, false))
        return false;
    if (record_folder_.Kind(main_path_.substr(folder.size())) == Platform::EntryKind::Special) {
        record_name_.clear(); // a main file that is a device or a pipe is no file of a set
        return true;
    }
    // Named now, so that a commit that has begun to move files takes no
    // memory to rewrite the record.
    record_temp_ = set_names::HiddenName(std::string(MainName()), tag_, set_names::kRecordNumber, ".tmp");
    // Made exclusively: a record found here was not put right by Recover.
    bool in_place = false;
    FILE *file = record_folder_.CreateReplacement(record_name_, record_name_, kMainRules, &in_place);
    if (!file)
        return false;
    if (in_place) {
        std::fclose(file);
        errno = EINVAL;
        return false;
    }
    record_written_ = true; // from here on it is removed again
    return WriteRecordTo(file, set_record::kWriting);
}

bool FileSet::WriteRecordTo(FILE *file, const char *state) const
{
    set_record::Writer writer(file);
    auto owned = std::find_if(folders_.begin(), folders_.end(),
                              [](const FolderEntry &folder) { return folder.role == Role::Owned; });
    writer.Head(tag_, state, MainName(), owned == folders_.end() ? std::string_view() : owned->spec,
                owned != folders_.end() && owned->created);
    if (std::strcmp(state, set_record::kCommitting) == 0) {
        for (const Entry &entry : entries_)
            writer.Entry(folders_[entry.folder].role == Role::Owned, entry.target);
    }
    return writer.Close();
}

bool FileSet::WriteRecord(const char *state)
{
    // Replaced in one step: whoever reads it finds the old or the new state.
    bool in_place = false;
    FILE *file = record_folder_.CreateReplacement(record_name_, record_temp_, kMainRules, &in_place);
    if (!file)
        return false;
    if (!WriteRecordTo(file, state) || record_folder_.Rename(record_temp_, record_name_) != 0) {
        int error = errno;
        record_folder_.Remove(record_temp_);
        errno = error;
        return false;
    }
    return true;
}

bool FileSet::RemoveRecord()
{
    if (record_folder_.Remove(record_name_) != 0 && errno != ENOENT)
        return false;
    record_written_ = false;
    return true;
}

FileSet::Step FileSet::PutInPlace(size_t number)
{
    Entry &entry = entries_[number];
    const Platform::Folder &folder = GetFolder(int(entry.folder));
    const std::string &temp = TempName(number);
    bool alias = false;
    if (folder.MayBeAliasOfOther(entry.target, &alias) != 0)
        return Step::Undone; // nobody can tell: never risked
    if (alias) {
        errno = EEXIST; // the name of another file: never replaced through it
        return Step::Undone;
    }
    if (!entry.existed) {
        if (folder.PutInPlace(temp, entry.target, false) == 0)
            return Step::Done;
        if (errno != EEXIST)
            return Step::Undone;
        // Taken since the new file was made: kept aside as an earlier file.
    }
    const std::string &backup = BackupName(number);
    if (folder.KeepAside(entry.target, backup, &entry.linked) == 0)
        entry.kept = true;
    else if (errno != ENOENT)
        return Step::Undone;
    if (folder.PutInPlace(temp, entry.target, entry.linked) == 0)
        return Step::Done;
    int error = errno;
    if (entry.kept) {
        // Where the earlier file still stands (a second link kept aside),
        // only that link goes; where it was moved aside, it comes back.
        if (entry.linked) {
            if (folder.Remove(backup) != 0)
                leftovers_ = true;
        } else if (folder.PutInPlace(backup, entry.target, false) != 0) {
            errno = error;
            return Step::Stuck;
        }
        entry.kept = entry.linked = false;
    }
    errno = error;
    return Step::Undone;
}

bool FileSet::TakeBack(size_t number)
{
    Entry &entry = entries_[number];
    const Platform::Folder &folder = GetFolder(int(entry.folder));
    if (folder.Rename(entry.target, TempName(number)) != 0)
        return false;
    if (entry.kept) {
        if (folder.PutInPlace(BackupName(number), entry.target, false) != 0)
            return false;
        entry.kept = entry.linked = false;
    }
    return true;
}

void FileSet::Discard()
{
    for (size_t number = 0; number < entries_.size(); number++) {
        if (GetFolder(int(entries_[number].folder)).Remove(TempName(number)) != 0 && errno != ENOENT)
            leftovers_ = true;
    }
    for (FolderEntry &folder : folders_) {
        if (folder.created) {
            folder.folder->Close(); // so that Windows lets it go
            Platform::RemoveEmptyDir(folder.path);
        }
    }
    // The record's replacement, should one have been left half made.
    if (!record_temp_.empty() && record_folder_.Remove(record_temp_) != 0 && errno != ENOENT)
        leftovers_ = true;
    // A new file that stays is the next run's to remove, through the record.
    if (record_written_ && !leftovers_)
        RemoveRecord();
    settled_ = true;
}

void FileSet::FailedPath(size_t number, std::string *failed) const
{
    GetFolder(int(entries_[number].folder)).EntryPath(entries_[number].target, failed);
}

FileSet::Outcome FileSet::Commit(std::string *failed)
{
    // What a failure needs once a file has moved is had before the first
    // one moves: the order, and room for the path of the file that failed
    // (the record's replacement was named with the record).
    const std::vector<size_t> order = set_names::CommitOrder(
        entries_.size(), [this](size_t i) -> const std::string & { return entries_[i].target; });
    size_t longest = 0;
    for (const Entry &entry : entries_)
        longest = std::max(longest, GetFolder(int(entry.folder)).Path().size() + 1 + entry.target.size());
    failed->reserve(longest);

    if (record_written_ && !WriteRecord(set_record::kCommitting)) {
        int error = errno;
        *failed = record_folder_.EntryPath(record_name_);
        Discard();
        errno = error;
        return Outcome::EarlierStands;
    }
    // The record says "commit": from here on whatever stops the commit, an
    // exception included, leaves it for the next run to complete, unless
    // every file went back and the record says "writing" again.
    if (record_written_)
        settled_ = true;

    for (size_t k = 0; k < order.size(); k++) {
        Step step = PutInPlace(order[k]);
        if (step == Step::Done)
            continue;
        int error = errno;
        FailedPath(order[k], failed);
        // Every file moved so far goes back, the new one to its hidden name:
        // at each step the set looks like a commit not yet done.
        bool back = step == Step::Undone;
        for (size_t j = k; back && j-- > 0;)
            back = TakeBack(order[j]);
        // All as it was: the record says the new files are to go, then they
        // go. A record that still says otherwise keeps them for the next run.
        if (back && record_written_ && !WriteRecord(set_record::kWriting) && !RemoveRecord())
            back = false;
        if (!back) {
            settled_ = true; // the record stays: the next run completes the new set
            errno = error;
            return Outcome::HalfWay;
        }
        Discard();
        errno = error;
        return Outcome::EarlierStands;
    }

    // The earlier files kept aside go; one that cannot is left with the
    // record for the next run.
    for (size_t number = 0; number < entries_.size(); number++) {
        const Entry &entry = entries_[number];
        if (entry.kept && GetFolder(int(entry.folder)).Remove(BackupName(number)) != 0 && errno != ENOENT)
            leftovers_ = true;
    }
    if (record_written_ && !leftovers_)
        RemoveRecord();
    settled_ = true;
    return Outcome::Done;
}

} // namespace Utils
