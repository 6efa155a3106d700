#ifndef CONVERTERS_KIDSOBJDBFILE_SET_GUARD_H
#define CONVERTERS_KIDSOBJDBFILE_SET_GUARD_H

// What a conversion of an XML file and its blob folder (one set) does
// before anything else: keep every other run off the set, then put right
// what a stopped run left of it. Not for callers outside the object
// database's units.

#include <string>

#include "common/platform/entry_lock.h"

class KidsODBSetGuard {
public:
    // Takes the set of the XML file at path, whose blob folder is blob_dir
    // (in the XML file's folder), for as long as the guard lives, then puts
    // right what a stopped run left of it (Utils::FileSet::Recover). Two
    // locks stand beside the XML file: the XML file's own (".NAME.lock"),
    // and, unless the blob folder cannot be used at all
    // (kidsodb_blob_folder_refusal), the blob folder's (".FOLDER.lock"),
    // which keeps apart every set that uses that folder, as XML files whose
    // names differ only in the letter case of their suffix do. False after
    // a message when another run holds either lock, when something other
    // than a lock file stands at either lock's name (it is left as it is),
    // when a lock cannot be taken for any other reason, when the set's
    // record is none this program can act on (it is left as it is), or
    // when what a stopped run left cannot be put right. The run goes on
    // without a lock only where the file system has no locks at all (with
    // the recovery; two runs of one set at once are then not kept apart),
    // where the folder of the XML file takes no new file (and only when no
    // record is there to act on), where that folder is missing, and where
    // path ends in no single entry name.
    bool Take(const std::string &path, const std::string &blob_dir);

private:
    Platform::EntryLock file_lock_;   // the XML file's
    Platform::EntryLock folder_lock_; // the blob folder's
};

#endif // CONVERTERS_KIDSOBJDBFILE_SET_GUARD_H
