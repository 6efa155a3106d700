// What a stopped run left of a set, put right by the next run. The record
// is read as outside input, every look at the disk has three answers (there,
// absent, cannot tell) of which only the first two let anything happen, and
// nothing is moved or removed that the record and those looks do not
// account for.
#include "common/utils/file_set.h"

#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

#include "common/platform/paths.h"
#include "common/utils/file_set_names.h"
#include "common/utils/file_set_record.h"

namespace Utils {

namespace {

using Platform::EntryKind;

// Looks at name: false (errno set) when nobody can tell what stands there.
bool look(const Platform::Folder &folder, const std::string &name, EntryKind *kind)
{
    *kind = folder.Kind(name);
    return *kind != EntryKind::Unknown;
}

// Removes name, of kind, unless nothing stands there or it is a folder
// (which this program never made under a hidden name: left alone).
bool remove_file(const Platform::Folder &folder, const std::string &name, EntryKind kind)
{
    if (kind == EntryKind::Missing || kind == EntryKind::Folder)
        return true;
    return folder.Remove(name) == 0 || errno == ENOENT;
}

// Puts the new file temp (of temp_kind, as looked at) of a stopped commit
// in the place of target, its earlier file kept aside as backup first, then
// removes backup (once more is harmless). Only a regular file is put in
// place: anything else under a hidden name is not ours and is removed (a
// folder is left alone), and the entry counts as done. False with errno set
// when a look or a step fails.
bool complete_entry(const Platform::Folder &folder, const std::string &target, const std::string &temp,
                    EntryKind temp_kind, const std::string &backup)
{
    EntryKind backup_kind, target_kind;
    if (temp_kind == EntryKind::File) {
        if (!look(folder, backup, &backup_kind) || !look(folder, target, &target_kind))
            return false;
        bool kept = backup_kind != EntryKind::Missing;
        bool standing = target_kind != EntryKind::Missing;
        // A file still at target beside one kept aside is its second link.
        bool linked = kept && standing;
        if (standing && !kept && folder.KeepAside(target, backup, &linked) != 0)
            return false;
        if (folder.PutInPlace(temp, target, linked) != 0)
            return false;
    } else if (!remove_file(folder, temp, temp_kind)) {
        return false;
    }
    return look(folder, backup, &backup_kind) && remove_file(folder, backup, backup_kind);
}

// Removes, among names (the entries of folder), the hidden files of the set
// tagged tag: of every target when target is null, else of that one alone.
// False with errno set when one cannot be looked at or removed; the others
// go all the same.
bool remove_hidden(const Platform::Folder &folder, const std::vector<std::string> &names,
                   const std::string &tag, const std::string *target)
{
    int error = 0;
    for (const std::string &name : names) {
        if (!(target ? set_names::IsHiddenOfTarget(name, *target, tag) : set_names::IsHiddenOf(name, tag)))
            continue;
        EntryKind kind;
        if ((!look(folder, name, &kind) || !remove_file(folder, name, kind)) && error == 0)
            error = errno;
    }
    if (error != 0)
        errno = error;
    return error == 0;
}

} // namespace

FileSet::Recovery FileSet::Recover(const std::string &main_path, const std::string &owned_path,
                                   NameRule owned_names)
{
    const size_t split = Platform::FolderPartLength(main_path);
    const std::string main_name = main_path.substr(split);
    if (!Platform::IsSingleName(main_name))
        return Recovery::Done; // no file, no set
    const std::string record_name = RecordPath(main_path).substr(split);
    Platform::Folder main_folder;
    if (!main_folder.Open(main_path.substr(0, split), false))
        return errno == ENOENT || errno == ENOTDIR ? Recovery::Done
                                                   : Recovery::Failed; // no folder, no record
    EntryKind kind;
    if (!look(main_folder, record_name, &kind))
        return Recovery::Failed;
    if (kind == EntryKind::Missing)
        return Recovery::Done;
    if (kind != EntryKind::File)
        return Recovery::Unusable;

    // The owned folder is the one the caller names, never one the record
    // names; it is not entered through a link.
    const std::string owned_name =
        owned_path.empty() ? std::string() : set_names::NameInFolderOf(owned_path, main_path);
    Platform::Folder owned_folder;
    bool owned_open = false;
    bool owned_blocked = false; // a link or no folder stands there
    if (!owned_name.empty() && !owned_folder.Open(owned_path, true)) {
        const int error = errno;
        if (error != ELOOP && error != ENOTDIR && error != ENOENT)
            return Recovery::Failed;
        // Windows answers ENOENT for a file taken as a folder: the entry
        // itself tells a file from nothing at all.
        if (error == ENOENT && !look(main_folder, owned_name, &kind))
            return Recovery::Failed;
        owned_blocked = error != ENOENT || kind != EntryKind::Missing;
    }
    owned_open = owned_folder.IsOpen();
    std::vector<std::string> main_names;
    std::vector<std::string> owned_names_found;
    if (int error = main_folder.List(&main_names)) {
        errno = error;
        return Recovery::Failed;
    }
    if (owned_open) {
        if (int error = owned_folder.List(&owned_names_found)) {
            errno = error;
            return Recovery::Failed;
        }
    }

    // Bounded by the files its folders hold: a record of this program's
    // names no more files than they do.
    const size_t files = main_names.size() + owned_names_found.size();
    uint8_t *data = nullptr;
    uint64_t size = 0;
    if (main_folder.ReadWhole(record_name,
                              set_record::kMaxHeadBytes + uint64_t(files) * set_record::kMaxEntryBytes, &data,
                              &size) != 0) {
        if (errno == ENOENT)
            return Recovery::Done;
        return errno == EFBIG || errno == ELOOP || errno == EISDIR || errno == EINVAL ? Recovery::Unusable
                                                                                      : Recovery::Failed;
    }
    std::unique_ptr<uint8_t[]> held(data);
    std::string_view bytes(reinterpret_cast<const char *>(data), size_t(size));
    set_record::Record record;
    switch (set_record::Parse(bytes, main_name, owned_name, files, owned_names, &record)) {
    case set_record::Parsed::Invalid:
        return Recovery::Unusable;
    case set_record::Parsed::CutShort:
        return main_folder.Remove(record_name) == 0 || errno == ENOENT ? Recovery::Done : Recovery::Failed;
    case set_record::Parsed::Whole:
        break;
    }

    // A set whose owned folder cannot be entered is not touched at all: its
    // hidden files there, or the files to complete, are out of reach.
    bool owned_entries = false;
    for (const set_record::Record::Entry &entry : record.entries)
        owned_entries = owned_entries || entry.folder == 1;
    if ((record.has_owned && owned_blocked) || (owned_entries && !owned_open))
        return Recovery::Unreachable;

    if (record.committing) {
        // Every entry's new file looked at before anything moves; on Windows
        // one to be put in place through another file's short name makes
        // the record unusable (no run of ours puts a file there).
        std::vector<std::string> temps(record.entries.size());
        std::vector<EntryKind> temp_kinds(record.entries.size());
        for (size_t number = 0; number < record.entries.size(); number++) {
            const set_record::Record::Entry &entry = record.entries[number];
            const Platform::Folder &folder = entry.folder == 0 ? main_folder : owned_folder;
            const std::string target(entry.target);
            temps[number] = set_names::HiddenName(target, record.tag, std::to_string(number), ".tmp");
            if (!look(folder, temps[number], &temp_kinds[number]))
                return Recovery::Failed;
            bool alias = false;
            if (temp_kinds[number] == EntryKind::File && entry.folder == 1 &&
                folder.MayBeAliasOfOther(target, &alias) != 0)
                return Recovery::Failed;
            if (alias)
                return Recovery::Unusable;
        }
        for (size_t number = 0; number < record.entries.size(); number++) {
            const set_record::Record::Entry &entry = record.entries[number];
            const Platform::Folder &folder = entry.folder == 0 ? main_folder : owned_folder;
            const std::string target(entry.target);
            if (!complete_entry(folder, target, temps[number], temp_kinds[number],
                                set_names::HiddenName(target, record.tag, std::to_string(number), ".old")))
                return Recovery::Failed;
        }
    }
    if (owned_open && !remove_hidden(owned_folder, owned_names_found, record.tag, nullptr))
        return Recovery::Failed;
    if (!remove_hidden(main_folder, main_names, record.tag, &main_name))
        return Recovery::Failed;
    if (owned_open && record.owned_created) {
        owned_folder.Close(); // so that Windows lets it go
        // Kept when it holds anything.
        if (main_folder.RemoveEmptyFolder(owned_name) != 0 && errno != ENOTEMPTY && errno != EEXIST &&
            errno != ENOENT)
            return Recovery::Failed;
    }
    return main_folder.Remove(record_name) == 0 || errno == ENOENT ? Recovery::Done : Recovery::Failed;
}

} // namespace Utils
