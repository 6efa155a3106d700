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
    // Takes the set of the XML file at path, whose blob folder is blob_dir,
    // for as long as the guard lives, then puts right what a stopped run
    // left of it (Utils::FileSet::Recover). False after a message when
    // another run holds the set, when something other than a lock file
    // stands at the lock's name (it is left as it is), when the lock cannot
    // be taken for any other reason, when the set's record is none this
    // program can act on (it is left as it is), or when what a stopped run
    // left cannot be put right. Only where the file system has no locks at
    // all, or the folder of the XML file cannot be written (or is missing),
    // does the run go on without the lock: with the recovery in the first
    // case, and in the second only when no record is there to act on.
    bool Take(const std::string &path, const std::string &blob_dir);

private:
    Platform::EntryLock lock_;
};

#endif // CONVERTERS_KIDSOBJDBFILE_SET_GUARD_H
