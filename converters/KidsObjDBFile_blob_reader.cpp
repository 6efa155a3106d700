// The reading of a document's blob files, from a blob folder opened once.
#include "converters/KidsObjDBFile_blob_reader.h"

#include <cerrno>
#include <cstring>

#include "common/debug.h"
#include "converters/KidsObjDBFile.h"

bool KidsODBBlobReader::OpenFolder(const std::string &name, int line)
{
    if (folder_.IsOpen())
        return true;
    if (const char *reason = kidsodb_blob_folder_refusal(blob_dir_)) {
        DebugPrintf("Error in <Rows> at line %d. The blob directory \"%s\" cannot be used: %s.", line,
                    blob_dir_.c_str(), reason);
        return false;
    }
    // The blob folder may come from anywhere: a link as the folder, or in
    // it, could lead to any file of the system.
    if (!folder_.Open(blob_dir_, true)) {
        if (errno == ELOOP) {
            DebugPrintf("Error in <Rows> at line %d. The blob directory \"%s\" is a link, which is never "
                        "followed.",
                        line, blob_dir_.c_str());
        } else {
            Utils::ReportReadFailure(EntryPath(name));
        }
        return false;
    }
    return true;
}

Utils::EntryRead KidsODBBlobReader::Measure(const std::string &name, int line, uint64_t *size)
{
    if (!OpenFolder(name, line))
        return Utils::EntryRead::Failed;
    // On Windows a name may be the short name of another file: what it
    // reaches then is no blob file of that name.
    bool alias = false;
    if (folder_.IsAliasOfOther(name, &alias) != 0) {
        Utils::ReportReadFailure(EntryPath(name));
        return Utils::EntryRead::Failed;
    }
    if (alias) {
        DebugPrintf("Error in <Rows> at line %d. The attribute \"binary\" must name a file in the blob "
                    "directory, but \"%s\" reaches another file through its short name.\n",
                    line, EntryPath(name).c_str());
        return Utils::EntryRead::Failed;
    }
    return Utils::MeasureFolderEntry(folder_, name, size, true);
}

Utils::EntryRead KidsODBBlobReader::Read(const std::string &name, int line, uint64_t max_size, uint8_t **data,
                                         uint64_t *size)
{
    if (!OpenFolder(name, line))
        return Utils::EntryRead::Failed;
    return Utils::ReadFolderEntry(folder_, name, max_size, data, size, true);
}
