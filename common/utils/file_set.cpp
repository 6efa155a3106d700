// Files replaced together: new files under hidden names, a commit that puts
// them in place with the earlier files kept aside, and a record that lets
// the next run complete or undo a run that was stopped.
#include "common/utils/file_set.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/platform/filesystem.h"
#include "common/utils/files.h"

namespace Utils {

namespace {

// The record: NUL-terminated fields. The magic, the set's tag, the state,
// the main file's name, the number of folders and the name of each (""
// for the record's own folder, else a folder directly in it); with the
// state kCommitting, four fields per new file follow: its folder's number,
// the name it takes, its hidden name and the hidden name of the earlier
// file kept aside.
const char kMagic[] = "gamedata_converter file set 1";
// New files may be in the making: they are to be removed.
const char kWriting[] = "writing";
// Every new file is whole: they are to be put in place.
const char kCommitting[] = "commit";

struct RecordEntry {
    size_t folder = 0;
    std::string target;
    std::string temp;
    std::string backup;
};

struct Record {
    std::string tag;
    std::string state;
    std::string main_name;
    std::vector<std::string> folders;
    std::vector<RecordEntry> entries;
};

void put_field(std::string &out, const std::string &field)
{
    out += field;
    out += '\0';
}

std::string serialize(const Record &record)
{
    std::string out;
    put_field(out, kMagic);
    put_field(out, record.tag);
    put_field(out, record.state);
    put_field(out, record.main_name);
    put_field(out, std::to_string(record.folders.size()));
    for (const std::string &folder : record.folders)
        put_field(out, folder);
    for (const RecordEntry &entry : record.entries) {
        put_field(out, std::to_string(entry.folder));
        put_field(out, entry.target);
        put_field(out, entry.temp);
        put_field(out, entry.backup);
    }
    return out;
}

// A name within one folder: no separator, not "." or "..".
bool is_bare_name(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

bool is_tag(const std::string &text)
{
    return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// True for the hidden files of the set whose tag is tag.
bool is_hidden_of(const std::string &name, const std::string &tag)
{
    return name.size() > 1 && name[0] == '.' && name.find("." + tag + "-") != std::string::npos;
}

bool parse_number(const std::string &text, size_t *number)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    *number = std::stoul(text);
    return true;
}

// Reads a record written by serialize. False for anything else: a record
// this program did not write whole is never acted on.
bool parse(const std::string &bytes, Record *record)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\0', start);
        if (end == std::string::npos)
            return false; // cut short
        fields.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    size_t count = 0;
    if (fields.size() < 5 || fields[0] != kMagic || !is_tag(fields[1]) || !parse_number(fields[4], &count) ||
        fields.size() < 5 + count || (fields.size() - 5 - count) % 4 != 0)
        return false;
    record->tag = fields[1];
    record->state = fields[2];
    record->main_name = fields[3];
    if (record->state != kWriting && record->state != kCommitting)
        return false;
    for (size_t i = 0; i < count; i++) {
        const std::string &folder = fields[5 + i];
        if (!folder.empty() && !is_bare_name(folder))
            return false;
        record->folders.push_back(folder);
    }
    for (size_t i = 5 + count; i < fields.size(); i += 4) {
        RecordEntry entry;
        if (!parse_number(fields[i], &entry.folder) || entry.folder >= count)
            return false;
        entry.target = fields[i + 1];
        entry.temp = fields[i + 2];
        entry.backup = fields[i + 3];
        if (!is_bare_name(entry.target) || !is_hidden_of(entry.temp, record->tag) ||
            !is_hidden_of(entry.backup, record->tag))
            return false;
        record->entries.push_back(entry);
    }
    return record->state == kCommitting || record->entries.empty();
}

// The part of a path up to and including its last separator; "" for a
// bare name.
std::string folder_part(const std::string &path)
{
    size_t end = path.find_last_of("/\\");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// A folder path in one spelling, for comparing two of them.
std::string canonical(const std::string &path)
{
    std::string out = NormalizePath(path);
    while (out.compare(0, 2, "./") == 0)
        out.erase(0, 2);
    while (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out.empty() ? "." : out;
}

// Writes size bytes into file and closes it; false with errno set when a
// write, the flush or the close fails.
bool write_and_close(FILE *file, const void *data, uint64_t size)
{
    bool written = size == 0 || std::fwrite(data, 1, static_cast<size_t>(size), file) == size;
    int error = errno;
    written = std::fflush(file) == 0 && written;
    bool closed = std::fclose(file) == 0;
    if (!written && closed)
        errno = error;
    return written && closed;
}

bool read_whole(FILE *file, std::string *bytes)
{
    char chunk[64 * 1024];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes->append(chunk, got);
    bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

const Platform::ReplaceRules kMainRules = {false, false};
const Platform::ReplaceRules kOwnedRules = {true, true};

// Removes every hidden file of the set tagged tag from folder.
void remove_hidden(const Platform::Folder &folder, const std::string &tag)
{
    std::vector<std::string> names;
    folder.List(&names);
    for (const std::string &name : names) {
        if (is_hidden_of(name, tag))
            folder.Remove(name);
    }
}

// Puts a new file in place after a stopped commit (once more is harmless).
bool complete_entry(const Platform::Folder &folder, const RecordEntry &entry)
{
    if (folder.Kind(entry.temp) != Platform::EntryKind::Missing &&
        folder.Rename(entry.temp, entry.target) != 0)
        return false;
    if (folder.Kind(entry.backup) != Platform::EntryKind::Missing && folder.Remove(entry.backup) != 0)
        return false;
    return true;
}

} // namespace

FileSet::FileSet(const std::string &main_path) : main_path_(main_path)
{
    if (main_path.empty())
        return;
    record_name_ = GetFileNameString(RecordPath(main_path));
    tag_ = Platform::NewFileTag();
}

FileSet::~FileSet()
{
    if (!settled_)
        Discard();
}

std::string FileSet::RecordPath(const std::string &main_path)
{
    return folder_part(main_path) + Platform::HiddenFileName(GetFileNameString(main_path), "commit");
}

int FileSet::AddFolder(const std::string &path, Role role, bool *created)
{
    if (created)
        *created = false;
    FolderEntry entry;
    entry.folder.reset(new Platform::Folder);
    entry.role = role;
    if (role == Role::Owned && !entry.folder->Open(path, true)) {
        if (errno != ENOENT)
            return -1;
        // Made here: the folders on its way first, then the folder itself,
        // unless its name holds '%' or ':' (it is then opened as it is).
        std::string name = GetFileNameString(canonical(path));
        bool makes = name.find_first_of("%:") == std::string::npos;
        if (!CreatePath(path, false))
            return -1;
        if (makes && Platform::Mkdir(path) == 0 && created)
            *created = true;
        else if (makes && errno != EEXIST)
            return -1;
        if (!entry.folder->Open(path, true))
            return -1;
    } else if (role == Role::Main && !entry.folder->Open(path, false)) {
        return -1;
    }

    // How the record names it: its own folder, or a folder directly in it.
    // Once the record is written, only its own folder may still come.
    if (record_written_ && canonical(path) != canonical(folder_part(main_path_))) {
        errno = EINVAL;
        return -1;
    }
    if (!record_name_.empty()) {
        std::string record_folder = folder_part(main_path_);
        std::string leaf = GetFileNameString(canonical(path));
        if (canonical(path) == canonical(record_folder))
            entry.spec = "";
        else if (is_bare_name(leaf) && canonical(path) == canonical(MakePathString(record_folder, leaf)))
            entry.spec = leaf;
        else
            record_name_.clear(); // a set the record could not describe keeps none
    }
    folders_.push_back(std::move(entry));
    return int(folders_.size()) - 1;
}

std::string FileSet::HiddenName(const std::string &name, const char *extension)
{
    return Platform::HiddenFileName(name, tag_ + "-" + std::to_string(next_number_) + extension);
}

FILE *FileSet::Create(int folder, const std::string &name, bool *in_place)
{
    *in_place = false;
    if (!record_name_.empty() && !record_written_ && !StartRecord())
        return nullptr;
    const FolderEntry &owner = folders_[size_t(folder)];
    Entry entry;
    entry.folder = folder;
    entry.target = name;
    entry.temp = HiddenName(name, ".tmp");
    entry.backup = HiddenName(name, ".old");
    next_number_++;
    FILE *file = owner.folder->CreateReplacement(
        name, entry.temp, owner.role == Role::Owned ? kOwnedRules : kMainRules, in_place);
    if (file && !*in_place)
        entries_.push_back(std::move(entry));
    return file;
}

bool FileSet::Write(int folder, const std::string &name, const uint8_t *data, uint64_t size)
{
    bool in_place = false;
    FILE *file = Create(folder, name, &in_place);
    return file && write_and_close(file, data, size);
}

std::string FileSet::RecordBytes(const char *state) const
{
    Record record;
    record.tag = tag_;
    record.state = state;
    record.main_name = GetFileNameString(main_path_);
    for (const FolderEntry &folder : folders_)
        record.folders.push_back(folder.spec);
    if (record.state == kCommitting) {
        for (const Entry &entry : entries_)
            record.entries.push_back({size_t(entry.folder), entry.target, entry.temp, entry.backup});
    }
    return serialize(record);
}

bool FileSet::StartRecord()
{
    // Made exclusively: a record found here was not put right by Recover
    // (another main file's, whose name shares the first 128 bytes).
    if (!record_folder_.Open(folder_part(main_path_), false))
        return false;
    if (record_folder_.Kind(GetFileNameString(main_path_)) == Platform::EntryKind::Special) {
        record_name_.clear(); // a main file that is a device or a pipe is no file of a set
        return true;
    }
    bool in_place = false;
    FILE *file = record_folder_.CreateReplacement(record_name_, record_name_, kMainRules, &in_place);
    if (!file)
        return false;
    if (in_place) {
        std::fclose(file);
        errno = EINVAL;
        return false;
    }
    std::string bytes = RecordBytes(kWriting);
    record_written_ = true; // from here on it is removed again
    return write_and_close(file, bytes.data(), bytes.size());
}

bool FileSet::WriteRecord(const char *state)
{
    // Replaced in one step: whoever reads it finds the old or the new state.
    std::string temp = HiddenName(GetFileNameString(main_path_), ".tmp");
    next_number_++;
    bool in_place = false;
    FILE *file = record_folder_.CreateReplacement(record_name_, temp, kMainRules, &in_place);
    if (!file)
        return false;
    std::string bytes = RecordBytes(state);
    if (!write_and_close(file, bytes.data(), bytes.size()) ||
        record_folder_.Rename(temp, record_name_) != 0) {
        int error = errno;
        record_folder_.Remove(temp);
        errno = error;
        return false;
    }
    return true;
}

bool FileSet::RemoveRecord()
{
    record_written_ = false;
    return record_folder_.Remove(record_name_) == 0 || errno == ENOENT;
}

bool FileSet::PutInPlace(Entry &entry)
{
    const Platform::Folder &folder = GetFolder(entry.folder);
    if (folder.IsAliasOfOther(entry.target)) {
        errno = EEXIST; // the name of another file: never replaced through it
        return false;
    }
    if (folder.Kind(entry.target) != Platform::EntryKind::Missing) {
        if (folder.KeepAside(entry.target, entry.backup) != 0)
            return false;
        entry.kept = true;
    }
    if (folder.Rename(entry.temp, entry.target) == 0)
        return true;
    int error = errno;
    if (entry.kept) {
        if (folder.Kind(entry.target) == Platform::EntryKind::Missing)
            folder.Rename(entry.backup, entry.target);
        else
            folder.Remove(entry.backup);
        entry.kept = false;
    }
    errno = error;
    return false;
}

bool FileSet::TakeBack(const Entry &entry)
{
    const Platform::Folder &folder = GetFolder(entry.folder);
    return folder.Rename(entry.target, entry.temp) == 0 &&
           (!entry.kept || folder.Rename(entry.backup, entry.target) == 0);
}

void FileSet::Discard()
{
    for (const Entry &entry : entries_)
        GetFolder(entry.folder).Remove(entry.temp);
    if (record_written_)
        RemoveRecord();
    settled_ = true;
}

bool FileSet::Commit(std::string *failed)
{
    if (record_written_ && !WriteRecord(kCommitting)) {
        *failed = record_folder_.EntryPath(record_name_);
        return false;
    }

    // A name that may be a short (8.3) name goes first: once in place, no
    // file made later can take it as its short name.
    std::vector<size_t> order(entries_.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    std::stable_partition(order.begin(), order.end(),
                          [this](size_t i) { return entries_[i].target.find('~') != std::string::npos; });

    for (size_t k = 0; k < order.size(); k++) {
        Entry &entry = entries_[order[k]];
        if (PutInPlace(entry))
            continue;
        int error = errno;
        *failed = GetFolder(entry.folder).EntryPath(entry.target);
        // Every file moved so far goes back, the new one to its hidden name:
        // at each step the set looks like a commit not yet done. Stuck
        // half-way, the record stays and the next run completes the new set.
        for (size_t j = k; j-- > 0;) {
            if (!TakeBack(entries_[order[j]])) {
                settled_ = true;
                errno = error;
                return false;
            }
        }
        // All as it was: the record says the new files are to go, then
        // they go.
        if (record_written_ && !WriteRecord(kWriting))
            RemoveRecord();
        Discard();
        errno = error;
        return false;
    }

    for (const Entry &entry : entries_) {
        if (entry.kept)
            GetFolder(entry.folder).Remove(entry.backup);
    }
    if (record_written_)
        RemoveRecord();
    settled_ = true;
    return true;
}

bool FileSet::Recover(const std::string &main_path)
{
    std::string record_path = RecordPath(main_path);
    std::string record_folder_path = folder_part(main_path);
    std::string record_name = GetFileNameString(record_path);
    Platform::Folder record_folder;
    if (!record_folder.Open(record_folder_path, false))
        return true; // no folder, no record
    if (record_folder.Kind(record_name) != Platform::EntryKind::File)
        return true; // none (anything else of that name was not made here)

    std::string bytes;
    FILE *file = record_folder.OpenRead(record_name);
    if (!file || !read_whole(file, &bytes))
        return false;
    Record record;
    if (!parse(bytes, &record)) {
        // Cut short while it was first written, before any new file was
        // made; or not ours to act on.
        return record_folder.Remove(record_name) == 0 || errno == ENOENT;
    }
    if (record.main_name != GetFileNameString(main_path))
        return true; // another main file's, whose name begins the same

    std::vector<Platform::Folder> folders(record.folders.size());
    std::vector<bool> open(record.folders.size(), false);
    for (size_t i = 0; i < record.folders.size(); i++) {
        const std::string &spec = record.folders[i];
        open[i] = spec.empty() ? folders[i].Open(record_folder_path, false)
                               : folders[i].Open(MakePathString(record_folder_path, spec), true);
        if (!open[i] && errno != ENOENT)
            return false; // a blob folder that became a link is not entered
    }
    if (record.state == kCommitting) {
        for (const RecordEntry &entry : record.entries) {
            if (open[entry.folder] && !complete_entry(folders[entry.folder], entry))
                return false;
        }
    }
    for (size_t i = 0; i < folders.size(); i++) {
        if (open[i])
            remove_hidden(folders[i], record.tag);
    }
    remove_hidden(record_folder, record.tag);
    return record_folder.Remove(record_name) == 0 || errno == ENOENT;
}

} // namespace Utils
