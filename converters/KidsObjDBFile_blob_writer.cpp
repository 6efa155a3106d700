// The blob files of a decompilation, written as new files of a set with
// the XML file and put in place with it.
#include "converters/KidsObjDBFile_blob_writer.h"

#include <cerrno>
#include <new>

#include "common/Utils.h"
#include "common/debug.h"
#include "converters/KidsObjDBFile_byte_forms.h"

KidsODBBlobWriter::KidsODBBlobWriter(const std::string &blob_dir, const std::string &main_path)
    : blob_dir_(blob_dir), main_path_(main_path), set_(new Utils::FileSet(main_path))
{
}

bool KidsODBBlobWriter::WriteDatabase(const KidsObjDBFile &file)
{
    for (const KidsODBObject &object : file.objects) {
        if (!WriteObject(object))
            return false;
    }
    return true;
}

bool KidsODBBlobWriter::WriteObject(const KidsODBObject &object)
{
    std::string object_text; // made at its first blob file
    for (const KidsODBColumn &column : object.columns) {
        if (!kidsodb_in_blob_file(column))
            continue;
        if (object_text.empty())
            object_text = kidsobjdb_name_text(object.name);
        if (!Write(column, object_text))
            return false;
    }
    return true;
}

bool KidsODBBlobWriter::WriteColumn(const KidsODBColumn &column, const std::string &object_text)
{
    return !kidsodb_in_blob_file(column) || Write(column, object_text);
}

bool KidsODBBlobWriter::Begin(const std::string &first_name)
{
    if (const char *reason = kidsodb_blob_folder_refusal(blob_dir_)) {
        DebugPrintf("The blob directory \"%s\" cannot be used: %s.\n", blob_dir_.c_str(), reason);
        return false;
    }
    // The folders of the set come before its first file: the blob folder
    // (made with the folders on its way), then the XML file's.
    folder_ = set_->AddFolder(blob_dir_, Utils::FileSet::Role::Owned);
    if (folder_ < 0) {
        if (errno == ELOOP)
            DebugPrintf("The blob directory \"%s\" is a link, which is never followed.\n", blob_dir_.c_str());
        else
            Utils::ReportWriteFailure(Utils::MakePathString(blob_dir_, first_name));
        return false;
    }
    if (!main_path_.empty() && set_->MainFolder() < 0) {
        folder_ = -1;
        DebugPrintf("Cannot create/write file \"%s\"\n", main_path_.c_str());
        return false;
    }
    return true;
}

bool KidsODBBlobWriter::Write(const KidsODBColumn &column, const std::string &object_text)
{
    std::string name = kidsobjdb_blob_file_name(object_text, kidsobjdb_name_text(column.name));
    if (folder_ < 0 && !Begin(name))
        return false;
    // On Windows a name may reach another file through its short name, now
    // or once the file of that very name is kept aside: such a name is
    // taken, as one handed out before is.
    const Platform::Folder &dir = set_->GetFolder(folder_);
    int look_error = 0; // a name whose look failed is no name to write
    name = names_.Claim(name, [&dir, &look_error](const std::string &candidate) {
        bool alias = false;
        if (look_error == 0 && dir.MayBeAliasOfOther(candidate, &alias) != 0)
            look_error = errno;
        return alias;
    });
    if (look_error != 0) {
        errno = look_error;
        Utils::ReportWriteFailure(dir.EntryPath(name));
        return false;
    }
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(column.values8.data());
    if (!set_->Write(folder_, name, bytes, column.values8.size())) {
        Utils::ReportWriteFailure(dir.EntryPath(name));
        return false;
    }
    written_++;
    return true;
}

bool KidsODBBlobWriter::Commit()
{
    std::string failed;
    Utils::FileSet::Outcome outcome;
    try {
        outcome = set_->Commit(&failed);
    } catch (const std::bad_alloc &) {
        // Memory ran out while files moved: the record stays, and says so.
        if (set_->RecordStays())
            ReportHalfWay();
        throw;
    }
    if (outcome == Utils::FileSet::Outcome::Done)
        return true;
    if (failed == main_path_)
        DebugPrintf("Cannot create/write file \"%s\"\n", failed.c_str());
    else
        Utils::ReportWriteFailure(failed);
    if (outcome == Utils::FileSet::Outcome::HalfWay)
        ReportHalfWay();
    return false;
}

void KidsODBBlobWriter::ReportHalfWay() const
{
    if (set_->KeepsRecord())
        DebugPrintf("The earlier files could not all be put back: the next conversion of \"%s\" completes "
                    "the new set of files.\n",
                    main_path_.c_str());
    else
        DebugPrintf("The earlier files could not all be put back: \"%s\" holds new and earlier blob files.\n",
                    blob_dir_.c_str());
}
