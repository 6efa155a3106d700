// Files replaced together: new files under hidden names, a commit that puts
// them in place with the earlier files kept aside, and a record that lets
// the next run complete or undo a run that was stopped.
#include "common/utils/file_set.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <new>
#include <string_view>

#include "common/platform/filesystem.h"
#include "common/platform/paths.h"
#include "common/utils/files.h"
#include "common/utils/numbers.h"

namespace Utils {

namespace {

// The record: NUL-terminated fields. The magic, the set's tag, the state,
// the main file's name, the number of owned folders, and for each its name
// (a folder directly in the main file's folder) and whether the set made it
// ("1") or found it ("0"). With the state kCommitting two fields per new
// file follow, in the order of their numbers: its folder (0 for the main
// file's, i for the i-th owned one) and the name it takes.
const char kMagic[] = "gamedata_converter file set 2";
// New files may be in the making: they are to be removed.
const char kWriting[] = "writing";
// Every new file is whole: they are to be put in place.
const char kCommitting[] = "commit";

// Where the number of a new file stands in the hidden name of the record's
// own replacement.
const char kRecordNumber[] = "record";

// Room for one entry of the record: its folder's number and its name, which
// no file system lets pass 1 KiB in UTF-8; and for the rest of the record.
// A record larger than these allow for the files that its folders hold was
// not written by this program.
const size_t kMaxEntryBytes = 1024;
const size_t kMaxHeadBytes = 64 * 1024;

const Platform::ReplaceRules kMainRules = {false, false};
const Platform::ReplaceRules kOwnedRules = {true, true};

// Replaces out with the hidden name of the new file (extension ".tmp") or
// of the earlier file kept aside (".old") that belongs to target as file
// number of the set tagged tag; without allocating when out has the room.
void hidden_name_into(const std::string &target, const std::string &tag, std::string_view number,
                      const char *extension, std::string *out)
{
    Platform::HiddenFileNameStart(target, out);
    out->append(tag);
    out->push_back('-');
    out->append(number);
    out->append(extension);
}

std::string hidden_name(const std::string &target, const std::string &tag, std::string_view number,
                        const char *extension)
{
    std::string out;
    hidden_name_into(target, tag, number, extension, &out);
    return out;
}

bool is_tag(std::string_view text)
{
    return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool is_number(std::string_view text)
{
    return !text.empty() && text.size() <= 9 &&
           text.find_first_not_of("0123456789") == std::string_view::npos &&
           (text.size() == 1 || text[0] != '0');
}

size_t number_of(std::string_view text)
{
    size_t number = 0;
    for (char c : text)
        number = number * 10 + size_t(c - '0');
    return number;
}

// True for the names of the hidden files of the set tagged tag: "." and a
// name, then "." + tag + "-" + a number (or the record's mark) + ".tmp" or
// ".old".
bool is_hidden_of(const std::string &name, const std::string &tag)
{
    if (name.size() < 2 || name[0] != '.')
        return false;
    size_t dot = name.rfind('.');
    std::string_view extension = std::string_view(name).substr(dot);
    if (dot == 0 || (extension != ".tmp" && extension != ".old"))
        return false;
    std::string mark = "." + tag + "-";
    size_t start = name.rfind(mark, dot);
    if (start == std::string::npos || start == 0)
        return false;
    std::string_view number = std::string_view(name).substr(start + mark.size(), dot - start - mark.size());
    return is_number(number) || number == kRecordNumber;
}

// One field after another from the record's bytes.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : bytes_(bytes) {}

    // The next field; false at the end of the bytes, and also for bytes at
    // the end that lack their NUL (Partial() is then true).
    bool Next(std::string_view *field)
    {
        if (position_ >= bytes_.size())
            return false;
        size_t end = bytes_.find('\0', position_);
        if (end == std::string_view::npos) {
            partial_ = true;
            tail_ = bytes_.substr(position_);
            position_ = bytes_.size();
            return false;
        }
        *field = bytes_.substr(position_, end - position_);
        position_ = end + 1;
        return true;
    }

    bool Partial() const { return partial_; }
    // The bytes of the field that lacks its NUL.
    std::string_view Tail() const { return tail_; }

private:
    std::string_view bytes_;
    std::string_view tail_;
    size_t position_ = 0;
    bool partial_ = false;
};

// What a record says, checked against the set it is read for.
struct Record {
    struct Entry {
        size_t folder;
        std::string_view target;
    };
    std::string tag;
    bool committing = false;
    bool has_owned = false;
    bool owned_created = false; // the owned folder was made by the stopped run
    std::vector<Entry> entries;
};

enum class Parsed { Whole, CutShort, Invalid };

// Reads the record of the set whose main file is main_name and whose owned
// folder is owned_name ("" for none). Whole: a record this program wrote
// for that set, with at most max_entries entries. CutShort: the start of a
// first record (state kWriting), whose writing stopped before anything else
// was made. Invalid: anything else, never to be acted on.
Parsed parse(std::string_view bytes, const std::string &main_name, const std::string &owned_name,
             size_t max_entries, Record *record)
{
    FieldReader reader(bytes);
    std::string_view field;
    // Only a first record is written in place, so only it can be cut short,
    // and only within a field that it would have written; a commit record
    // replaces it whole.
    bool first = true;
    auto ran_out = [&](auto fits) {
        return first && (!reader.Partial() || fits(reader.Tail())) ? Parsed::CutShort : Parsed::Invalid;
    };
    auto begins = [](std::string_view whole) {
        return [whole](std::string_view tail) { return whole.substr(0, tail.size()) == tail; };
    };
    auto flag = [](std::string_view tail) { return tail == "0" || tail == "1"; };

    if (!reader.Next(&field))
        return ran_out(begins(kMagic));
    if (field != kMagic)
        return Parsed::Invalid;
    if (!reader.Next(&field))
        return ran_out([](std::string_view tail) {
            return tail.size() < 16 && tail.find_first_not_of("0123456789abcdef") == std::string_view::npos;
        });
    if (!is_tag(field))
        return Parsed::Invalid;
    record->tag = std::string(field);
    if (!reader.Next(&field))
        return ran_out(begins(kWriting));
    if (field != kWriting && field != kCommitting)
        return Parsed::Invalid;
    record->committing = field == kCommitting;
    first = !record->committing;
    if (!reader.Next(&field))
        return ran_out(begins(main_name));
    if (field != main_name)
        return Parsed::Invalid;
    if (!reader.Next(&field))
        return ran_out(flag);
    if (field != "0" && field != "1")
        return Parsed::Invalid;
    record->has_owned = field == "1";
    if (record->has_owned) {
        if (!reader.Next(&field))
            return ran_out(begins(owned_name));
        if (owned_name.empty() || field != owned_name)
            return Parsed::Invalid;
        if (!reader.Next(&field))
            return ran_out(flag);
        if (field != "0" && field != "1")
            return Parsed::Invalid;
        record->owned_created = field == "1";
    }
    if (!record->committing)
        return reader.Next(&field) || reader.Partial() ? Parsed::Invalid : Parsed::Whole;

    const size_t folders = record->has_owned ? 2 : 1;
    while (reader.Next(&field)) {
        Record::Entry entry;
        if (!is_number(field) || (entry.folder = number_of(field)) >= folders)
            return Parsed::Invalid;
        if (!reader.Next(&field) || !Platform::IsSingleName(std::string(field)))
            return Parsed::Invalid;
        // In the main file's folder the main file is the one file of the set.
        if (entry.folder == 0 && field != main_name)
            return Parsed::Invalid;
        if (record->entries.size() >= max_entries)
            return Parsed::Invalid;
        entry.target = field;
        record->entries.push_back(entry);
    }
    return reader.Partial() ? Parsed::Invalid : Parsed::Whole;
}

// Flushes and closes file, into which writing has failed with error (0
// when it has not); false with errno set to the error of the first step
// that failed: the writing, the flush or the close.
bool flush_and_close(FILE *file, int error)
{
    if (std::fflush(file) != 0 && error == 0)
        error = errno;
    if (std::fclose(file) != 0 && error == 0)
        error = errno;
    if (error != 0)
        errno = error;
    return error == 0;
}

// Writes size bytes into file and closes it, as flush_and_close says.
bool write_and_close(FILE *file, const void *data, uint64_t size)
{
    bool written = size == 0 || std::fwrite(data, 1, static_cast<size_t>(size), file) == size;
    return flush_and_close(file, written ? 0 : errno);
}

// Puts the new file temp of a stopped commit in the place of target, its
// earlier file kept aside as backup first, then removes backup (once more
// is harmless). Only a regular file is put in place: anything else under a
// hidden name is not ours and is removed (a folder is left alone).
bool complete_entry(const Platform::Folder &folder, const std::string &target, const std::string &temp,
                    const std::string &backup)
{
    Platform::EntryKind temp_kind = folder.Kind(temp);
    if (temp_kind == Platform::EntryKind::File) {
        bool kept = folder.Kind(backup) != Platform::EntryKind::Missing;
        bool standing = folder.Kind(target) != Platform::EntryKind::Missing;
        // A file still at target beside one kept aside is its second link.
        bool linked = kept && standing;
        if (standing && !kept && folder.KeepAside(target, backup, &linked) != 0)
            return false;
        if (folder.IsAliasOfOther(target)) {
            errno = EEXIST;
            return false;
        }
        if (folder.PutInPlace(temp, target, linked) != 0)
            return false;
    } else if (temp_kind != Platform::EntryKind::Missing && temp_kind != Platform::EntryKind::Folder) {
        if (folder.Remove(temp) != 0)
            return false;
    }
    Platform::EntryKind backup_kind = folder.Kind(backup);
    if (backup_kind != Platform::EntryKind::Missing && backup_kind != Platform::EntryKind::Folder &&
        folder.Remove(backup) != 0)
        return false;
    return true;
}

// Removes every hidden file of the set tagged tag from a folder whose
// entries are names (folders under such names are left alone). False with
// errno set when one cannot be removed.
bool remove_hidden(const Platform::Folder &folder, const std::vector<std::string> &names,
                   const std::string &tag)
{
    bool removed = true;
    int error = 0;
    for (const std::string &name : names) {
        if (!is_hidden_of(name, tag) || folder.Kind(name) == Platform::EntryKind::Folder)
            continue;
        if (folder.Remove(name) != 0 && errno != ENOENT) {
            removed = false;
            error = errno;
        }
    }
    if (!removed)
        errno = error;
    return removed;
}

// A folder path in one spelling, for comparing two of them: separators as
// NormalizePath makes them, without "./" in front or "/" at the end; "."
// for the current folder.
std::string canonical(const std::string &path)
{
    std::string out = NormalizePath(path);
    while (out.compare(0, 2, "./") == 0)
        out.erase(0, 2);
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out.empty() ? "." : out;
}

// The name of the folder at path when it lies directly in the folder of the
// file main_path; "" otherwise.
std::string name_in_folder_of(const std::string &path, const std::string &main_path)
{
    std::string folder = canonical(path);
    size_t split = Platform::FolderPartLength(folder);
    std::string name = folder.substr(split);
    std::string parent = canonical(folder.substr(0, split));
    std::string main_parent = canonical(main_path.substr(0, Platform::FolderPartLength(main_path)));
    return Platform::IsSingleName(name) && parent == main_parent ? name : std::string();
}

// 64 bits of FNV-1a over text, as 16 hexadecimal digits.
std::string name_digest(const std::string &text)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return UnsignedToHexString(hash, true, false);
}

} // namespace

FileSet::FileSet(const std::string &main_path) : main_path_(main_path)
{
    // "." + a name cut to 128 bytes + "." + tag + "-" + a number + ".tmp".
    temp_name_.reserve(256);
    backup_name_.reserve(256);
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

std::string FileSet::SetFilePath(const std::string &main_path, const char *what)
{
    size_t folder = Platform::FolderPartLength(main_path);
    std::string name = main_path.substr(folder);
    // A name cut in the hidden name ("." + name + ".", but shorter) is told
    // apart by a digest of the whole.
    std::string start;
    Platform::HiddenFileNameStart(name, &start);
    std::string suffix = start.size() < name.size() + 2 ? name_digest(name) + "." + what : std::string(what);
    return main_path.substr(0, folder) + start + suffix;
}

void FileSet::HiddenName(size_t number, const char *extension, std::string *out) const
{
    char digits[24];
    char *end = std::to_chars(digits, digits + sizeof(digits), number).ptr;
    hidden_name_into(entries_[number].target, tag_, std::string_view(digits, size_t(end - digits)), extension,
                     out);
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
        entry.spec = name_in_folder_of(path, main_path_);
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
        std::string name = GetFileNameString(canonical(path));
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
    return WriteRecordTo(file, kWriting);
}

bool FileSet::WriteRecordTo(FILE *file, const char *state) const
{
    int error = 0;
    auto put = [file, &error](const std::string &field) {
        if (error == 0 && (std::fwrite(field.data(), 1, field.size(), file) != field.size() ||
                           std::fputc('\0', file) == EOF))
            error = errno;
    };
    put(kMagic);
    put(tag_);
    put(state);
    put(main_path_.substr(Platform::FolderPartLength(main_path_)));
    auto owned = std::find_if(folders_.begin(), folders_.end(),
                              [](const FolderEntry &folder) { return folder.role == Role::Owned; });
    put(owned == folders_.end() ? "0" : "1");
    if (owned != folders_.end()) {
        put(owned->spec);
        put(owned->created ? "1" : "0");
    }
    if (std::strcmp(state, kCommitting) == 0) {
        for (const Entry &entry : entries_) {
            put(folders_[entry.folder].role == Role::Owned ? "1" : "0");
            put(entry.target);
        }
    }
    return flush_and_close(file, error);
}

bool FileSet::WriteRecord(const char *state)
{
    // Replaced in one step: whoever reads it finds the old or the new state.
    std::string temp =
        hidden_name(main_path_.substr(Platform::FolderPartLength(main_path_)), tag_, kRecordNumber, ".tmp");
    bool in_place = false;
    FILE *file = record_folder_.CreateReplacement(record_name_, temp, kMainRules, &in_place);
    if (!file)
        return false;
    if (!WriteRecordTo(file, state) || record_folder_.Rename(temp, record_name_) != 0) {
        int error = errno;
        record_folder_.Remove(temp);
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
    if (folder.MayBeAliasOfOther(entry.target)) {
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
    // A new file that stays is the next run's to remove, through the record.
    if (record_written_ && !leftovers_)
        RemoveRecord();
    settled_ = true;
}

FileSet::Outcome FileSet::Commit(std::string *failed)
{
    if (record_written_ && !WriteRecord(kCommitting)) {
        int error = errno;
        *failed = record_folder_.EntryPath(record_name_);
        Discard();
        errno = error;
        return Outcome::EarlierStands;
    }

    // A name that may be a short (8.3) name goes first: once in place, no
    // file made later can take it as its short name.
    std::vector<size_t> order(entries_.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    std::stable_partition(order.begin(), order.end(),
                          [this](size_t i) { return entries_[i].target.find('~') != std::string::npos; });

    for (size_t k = 0; k < order.size(); k++) {
        Step step = PutInPlace(order[k]);
        if (step == Step::Done)
            continue;
        int error = errno;
        const Entry &entry = entries_[order[k]];
        *failed = GetFolder(int(entry.folder)).EntryPath(entry.target);
        // Every file moved so far goes back, the new one to its hidden name:
        // at each step the set looks like a commit not yet done.
        bool back = step == Step::Undone;
        for (size_t j = k; back && j-- > 0;)
            back = TakeBack(order[j]);
        // All as it was: the record says the new files are to go, then they
        // go. A record that still says otherwise keeps them for the next run.
        if (back && record_written_ && !WriteRecord(kWriting) && !RemoveRecord())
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

FileSet::Recovery FileSet::Recover(const std::string &main_path, const std::string &owned_path)
{
    const size_t split = Platform::FolderPartLength(main_path);
    const std::string main_name = main_path.substr(split);
    if (!Platform::IsSingleName(main_name))
        return Recovery::Done; // no file, no set
    const std::string record_name = SetFilePath(main_path, "commit").substr(split);
    Platform::Folder main_folder;
    if (!main_folder.Open(main_path.substr(0, split), false))
        return Recovery::Done; // no folder, no record
    Platform::EntryKind kind = main_folder.Kind(record_name);
    if (kind == Platform::EntryKind::Missing)
        return Recovery::Done;
    if (kind != Platform::EntryKind::File)
        return Recovery::Unusable;

    // The owned folder is the one the caller names, never one the record
    // names; it is not entered through a link.
    const std::string owned_name =
        owned_path.empty() ? std::string() : name_in_folder_of(owned_path, main_path);
    Platform::Folder owned_folder;
    bool owned_open = false;
    if (!owned_name.empty()) {
        owned_open = owned_folder.Open(owned_path, true);
        if (!owned_open && (errno == ELOOP || errno == ENOTDIR))
            return Recovery::Unusable;
        if (!owned_open && errno != ENOENT)
            return Recovery::Failed;
    }
    std::vector<std::string> main_names;
    std::vector<std::string> owned_names;
    if (int error = main_folder.List(&main_names)) {
        errno = error;
        return Recovery::Failed;
    }
    if (owned_open) {
        if (int error = owned_folder.List(&owned_names)) {
            errno = error;
            return Recovery::Failed;
        }
    }

    // Bounded by the files its folders hold: a record of this program's
    // names no more files than they do.
    const size_t files = main_names.size() + owned_names.size();
    uint8_t *data = nullptr;
    uint64_t size = 0;
    if (main_folder.ReadWhole(record_name, kMaxHeadBytes + uint64_t(files) * kMaxEntryBytes, &data, &size) !=
        0) {
        if (errno == ENOENT)
            return Recovery::Done;
        return errno == EFBIG || errno == ELOOP || errno == EISDIR || errno == EINVAL ? Recovery::Unusable
                                                                                      : Recovery::Failed;
    }
    std::unique_ptr<uint8_t[]> held(data);
    std::string_view bytes(reinterpret_cast<const char *>(data), size_t(size));
    Record record;
    switch (parse(bytes, main_name, owned_name, files, &record)) {
    case Parsed::Invalid:
        return Recovery::Unusable;
    case Parsed::CutShort:
        return main_folder.Remove(record_name) == 0 || errno == ENOENT ? Recovery::Done : Recovery::Failed;
    case Parsed::Whole:
        break;
    }

    if (record.committing) {
        for (size_t number = 0; number < record.entries.size(); number++) {
            const Record::Entry &entry = record.entries[number];
            if (entry.folder == 1 && !owned_open)
                continue; // no folder, no file of it
            const Platform::Folder &folder = entry.folder == 0 ? main_folder : owned_folder;
            const std::string target(entry.target);
            const std::string digits = std::to_string(number);
            if (!complete_entry(folder, target, hidden_name(target, record.tag, digits, ".tmp"),
                                hidden_name(target, record.tag, digits, ".old")))
                return Recovery::Failed;
        }
    }
    if (owned_open && !remove_hidden(owned_folder, owned_names, record.tag))
        return Recovery::Failed;
    if (!remove_hidden(main_folder, main_names, record.tag))
        return Recovery::Failed;
    if (owned_open && record.owned_created) {
        owned_folder.Close();                      // so that Windows lets it go
        main_folder.RemoveEmptyFolder(owned_name); // kept when it holds anything
    }
    return main_folder.Remove(record_name) == 0 || errno == ENOENT ? Recovery::Done : Recovery::Failed;
}

} // namespace Utils
