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

// What the looks before anything moves found of one entry of a stopped
// commit: its new file (temp), its earlier file kept aside (backup) and
// what stands at its name (target).
struct EntryLooks {
    std::string temp;
    std::string backup;
    EntryKind temp_kind = EntryKind::Missing;
    EntryKind backup_kind = EntryKind::Missing;
    EntryKind target_kind = EntryKind::Missing;
};

// Looks at entry target of folder before anything moves: false (errno set)
// when nobody can tell, else *usable tells whether a run of ours can have
// left the entry so. An earlier file kept aside goes only once target holds
// a file of the set: the new file, or the earlier file itself (a second
// link). A new file that is no regular file (not ours: it is removed, never
// put in place) beside an earlier file that is only kept aside, or an
// earlier file kept aside where nothing of the set stands at target, is
// nothing a run of ours leaves: the earlier file is all there is. A new file
// to be put in place through another file's short name (Windows) is not
// either.
bool look_at_entry(const Platform::Folder &folder, const std::string &target, bool owned, EntryLooks *looks,
                   bool *usable)
{
    *usable = true;
    if (!look(folder, looks->temp, &looks->temp_kind) || !look(folder, looks->backup, &looks->backup_kind) ||
        !look(folder, target, &looks->target_kind))
        return false;
    bool alias = false;
    if (looks->temp_kind == EntryKind::File) {
        if (owned && folder.MayBeAliasOfOther(target, &alias) != 0)
            return false;
        *usable = !alias;
        return true;
    }
    if (looks->backup_kind == EntryKind::Missing)
        return true;
    // The earlier file stays unless target holds a file of its own name.
    if (looks->target_kind == EntryKind::File && owned && folder.IsAliasOfOther(target, &alias) != 0)
        return false;
    *usable = looks->target_kind == EntryKind::File && !alias;
    return true;
}

// Completes the entry target of a stopped commit as looks found it: its new
// file put in place (the earlier file kept aside first, when it still stands
// alone at target), then the earlier file kept aside removed. A new file
// that is no regular file is removed (a folder is left alone). Before the
// new file moves, target is looked at once more for another file's short
// name (Windows), which an entry completed before may have made it: never
// moved through it (EEXIST). False with errno set when a step fails.
bool complete_entry(const Platform::Folder &folder, const std::string &target, bool owned,
                    const EntryLooks &looks)
{
    if (looks.temp_kind == EntryKind::File) {
        bool alias = false;
        if (owned && folder.MayBeAliasOfOther(target, &alias) != 0)
            return false;
        if (alias) {
            errno = EEXIST;
            return false;
        }
        const bool kept = looks.backup_kind != EntryKind::Missing;
        const bool standing = looks.target_kind != EntryKind::Missing;
        // A file still at target beside one kept aside is its second link.
        bool linked = kept && standing;
        if (standing && !kept && folder.KeepAside(target, looks.backup, &linked) != 0)
            return false;
        if (folder.PutInPlace(looks.temp, target, linked) != 0)
            return false;
        // Found kept aside, or kept aside just now: it goes.
        return remove_file(folder, looks.backup,
                           kept       ? looks.backup_kind
                           : standing ? EntryKind::File
                                      : EntryKind::Missing);
    }
    return remove_file(folder, looks.temp, looks.temp_kind) &&
           remove_file(folder, looks.backup, looks.backup_kind);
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
    // Whether a record stands is told first: a folder or a record that
    // cannot be looked at is no answer that none does.
    Platform::Folder main_folder;
    if (!main_folder.Open(main_path.substr(0, split), false))
        return errno == ENOENT || errno == ENOTDIR ? Recovery::Done
                                                   : Recovery::CannotTell; // no folder, no record
    EntryKind kind;
    if (!look(main_folder, record_name, &kind))
        return Recovery::CannotTell;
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
        // Larger than its folders justify: no record of ours. A record seen
        // as a file just now that reads as anything else was changed by
        // someone else meanwhile, or the system's answer says nothing of
        // its kind (on Windows an error without an errno of its own): nobody
        // can tell what it holds.
        return errno == EFBIG ? Recovery::Unusable : Recovery::Failed;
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
        // In the order of the commit, so that no entry is completed through
        // the short name of a file that a later one puts in place. Every
        // entry is looked at before anything moves, and one that no run of
        // ours leaves makes the record unusable.
        const std::vector<size_t> order = set_names::CommitOrder(
            record.entries.size(), [&record](size_t i) { return record.entries[i].target; });
        std::vector<EntryLooks> looks(record.entries.size());
        for (size_t number : order) {
            const set_record::Record::Entry &entry = record.entries[number];
            const Platform::Folder &folder = entry.folder == 0 ? main_folder : owned_folder;
            const std::string target(entry.target);
            const std::string digits = std::to_string(number);
            looks[number].temp = set_names::HiddenName(target, record.tag, digits, ".tmp");
            looks[number].backup = set_names::HiddenName(target, record.tag, digits, ".old");
            bool usable = true;
            if (!look_at_entry(folder, target, entry.folder == 1, &looks[number], &usable))
                return Recovery::Failed;
            if (!usable)
                return Recovery::Unusable;
        }
        for (size_t number : order) {
            const set_record::Record::Entry &entry = record.entries[number];
            const Platform::Folder &folder = entry.folder == 0 ? main_folder : owned_folder;
            if (!complete_entry(folder, std::string(entry.target), entry.folder == 1, looks[number]))
                return Recovery::Failed;
        }
    }
    if (owned_open && !remove_hidden(owned_folder, owned_names_found, record.tag, nullptr))
        return Recovery::Failed;
    // Named as the stopped run spelled the main file.
    if (!remove_hidden(main_folder, main_names, record.tag, &record.main_name))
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
