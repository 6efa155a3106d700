// Blob files: their names and folder, the writing of a decompilation's blob
// files as one set with its XML file, and their reading when compiling.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "common/Utils.h"
#include "common/debug.h"
#include "common/platform/entry_lock.h"
#include "common/platform/filesystem.h"
#include "common/platform/folder.h"
#include "common/platform/paths.h"
#include "common/utils/file_set.h"
#include "converters/KidsObjDBFile.h"
#include "converters/KidsObjDBFile_xml.h"
#include "converters/names.h"

namespace {

// File names longer than this (before ".bin" and a clash suffix) would pass
// the 255-byte limit of common file systems; the hash texts are used then.
const size_t kMaxBlobStem = 200;

// The row count of a column is stored in 32 bits.
const uint64_t kMaxColumnBytes = 0xFFFFFFFFull;

bool is_unsafe_file_char(unsigned char c)
{
    return c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", c) != nullptr;
}

// Windows opens a device instead of a file for these names, in any letter
// case, whatever follows them after a dot: the names of its devices, and
// COM and LPT followed by a digit or by a superscript 1, 2 or 3.
bool is_device_name(const std::string &stem)
{
    static const char *const devices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    static const char *const ports[] = {"com", "lpt"};
    static const char *const superscripts[] = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"}; // ¹ ² ³
    std::string lower = Utils::ToLowerCase(stem);
    while (!lower.empty() && (lower.back() == ' ' || lower.back() == '.'))
        lower.pop_back();
    for (const char *device : devices) {
        if (lower == device)
            return true;
    }
    for (const char *port : ports) {
        if (lower.compare(0, 3, port) != 0)
            continue;
        std::string number = lower.substr(3);
        if (number.size() == 1 && number[0] >= '0' && number[0] <= '9')
            return true;
        for (const char *superscript : superscripts) {
            if (number == superscript)
                return true;
        }
    }
    return false;
}

// Reads the blob file name through reader, named by the "Rows" element at
// line, into column, or only measures it when column is null; *size
// receives its size. A file of more than room bytes is refused, with the
// message of a file too large for any column when it is, and otherwise with
// that of a database too large for its binary form. False after a message.
bool read_blob_file(KidsODBColumn *column, KidsODBBlobReader &reader, const std::string &name, int line,
                    uint64_t room, const std::string &object_text, const std::string &column_text,
                    uint64_t *size)
{
    // Only a regular file itself is read, never through a link; a file
    // allowed no byte is only measured.
    uint8_t *data = nullptr;
    uint64_t max_size = column ? std::min(room, kMaxColumnBytes) : 0;
    const std::string path = reader.EntryPath(name);
    switch (reader.Read(name, line, max_size, &data, size)) {
    case Utils::EntryRead::Done: {
        std::unique_ptr<uint8_t[]> bytes(data);
        if (column)
            kidsodb_set_column_bytes(*column, bytes.get(), size_t(*size));
        return true;
    }
    case Utils::EntryRead::NotAFile:
        DebugPrintf("Error in <Rows> at line %d. The attribute \"binary\" must name a file in the blob "
                    "directory, but \"%s\" is a link or not a regular file.\n",
                    line, path.c_str());
        return false;
    case Utils::EntryRead::TooLarge:
        if (*size > kMaxColumnBytes) {
            DebugPrintf("Error in <Rows> at line %d. The file \"%s\" is too large for a column.\n", line,
                        path.c_str());
            return false;
        }
        if (*size > room) {
            DebugPrintf(
                "Error in <Rows> at line %d. The file \"%s\" makes the database too large for its binary "
                "form, which holds less than 4 GiB (column \"%s\" of object \"%s\").\n",
                line, path.c_str(), column_text.c_str(), object_text.c_str());
            return false;
        }
        return !column; // measured
    case Utils::EntryRead::Failed:
        break;
    }
    return false;
}

// Why the blob folder at blob_dir cannot hold a set of blob files; "" when
// it can. A name that is empty, "." or ".." is another folder (the XML
// file's own, or the one above it); a name the system changes is the folder
// of another XML file.
const char *blob_folder_refusal(const std::string &blob_dir)
{
    std::string name = Utils::GetFileNameString(blob_dir);
    if (!Platform::IsSingleName(name))
        return "its name is empty, \".\" or \"..\"";
    if (!Platform::KeepsNameAsGiven(name))
        return "Windows drops the dots and blanks at the end of a folder name";
    return nullptr;
}

} // namespace

std::string KidsODBBlobNames::Claim(const std::string &file_name,
                                    const std::function<bool(const std::string &)> &taken)
{
    std::string upper;
    auto is_free = [this, &taken, &upper](const std::string &candidate) {
        upper = Utils::SimpleUpperCaseUtf8(candidate);
        return used_.count(upper) == 0 && !(taken && taken(candidate));
    };
    if (is_free(file_name)) {
        used_.insert(upper);
        return file_name;
    }
    // Suffixes below next_ of a stem are all handed out (or taken), and stay
    // so: the search for a stem goes on where it last stopped.
    std::string stem = file_name.substr(0, file_name.size() - 4); // without ".bin"
    unsigned &n = next_.emplace(Utils::SimpleUpperCaseUtf8(stem), 2).first->second;
    for (;; n++) {
        std::string candidate = stem + "_" + std::to_string(n) + ".bin";
        if (is_free(candidate)) {
            used_.insert(upper);
            n++;
            return candidate;
        }
    }
}

std::string kidsobjdb_blob_file_name(const std::string &object_text, const std::string &column_text)
{
    std::string stem = object_text + "_" + column_text;
    if (stem.size() > kMaxBlobStem) // name texts read back to their hashes
        stem = unresolved_xml_name(hash_or_name(object_text)) + "_" +
               unresolved_xml_name(hash_or_name(column_text));
    for (char &c : stem) {
        if (is_unsafe_file_char(static_cast<unsigned char>(c)))
            c = '_';
    }
    std::string first_part = stem.substr(0, stem.find('.'));
    if (is_device_name(first_part))
        stem.insert(first_part.size(), "_");
    return stem + ".bin";
}

std::string kidsobjdb_blob_dir(const std::string &path, const std::string &suffix)
{
    std::string dir = path.find_first_of("/\\") == std::string::npos ? "./" : Utils::GetDirNameString(path);
    std::string file = Utils::GetFileNameString(path);
    size_t pos = Utils::ToLowerCase(file).rfind(suffix);
    if (pos != std::string::npos)
        file.erase(pos);
    else
        file += "_BIN";
    return Utils::MakePathString(dir, file);
}

KidsODBBlobFiles::KidsODBBlobFiles(const std::string &blob_dir, const std::string &main_path)
    : blob_dir_(blob_dir), main_path_(main_path), set_(new Utils::FileSet(main_path))
{
}

KidsODBBlobFiles::~KidsODBBlobFiles() = default;

void KidsODBBlobFiles::AddDatabase(const KidsObjDBFile &file)
{
    for (const KidsODBObject &object : file.objects)
        AddObject(object);
}

void KidsODBBlobFiles::AddObject(const KidsODBObject &object)
{
    std::string object_text;
    for (const KidsODBColumn &column : object.columns) {
        if (!column.IsBlob())
            continue;
        if (object_text.empty())
            object_text = kidsobjdb_name_text(object.name);
        AddColumn(column, object_text);
    }
}

void KidsODBBlobFiles::AddColumn(const KidsODBColumn &column, const std::string &object_text)
{
    if (!column.IsBlob() || std::strcmp(kidsodb_rows_form(column).attribute, "binary") != 0)
        return;
    blobs_.push_back({&column, kidsobjdb_blob_file_name(object_text, kidsobjdb_name_text(column.name))});
}

bool KidsODBBlobFiles::Write()
{
    if (blobs_.empty())
        return true;
    if (const char *reason = blob_folder_refusal(blob_dir_)) {
        DebugPrintf("The blob directory \"%s\" cannot be used: %s.\n", blob_dir_.c_str(), reason);
        return false;
    }
    // The folders of the set come before its first file: the blob folder
    // (made with the folders on its way), then the XML file's.
    int folder = set_->AddFolder(blob_dir_, Utils::FileSet::Role::Owned);
    if (folder < 0) {
        if (errno == ELOOP)
            DebugPrintf("The blob directory \"%s\" is a link, which is never followed.\n", blob_dir_.c_str());
        else
            Utils::ReportWriteFailure(Utils::MakePathString(blob_dir_, blobs_[0].file_name));
        return false;
    }
    if (!main_path_.empty() && set_->MainFolder() < 0) {
        DebugPrintf("Cannot create/write file \"%s\"\n", main_path_.c_str());
        return false;
    }

    // On Windows a name may reach another file through its short name, now
    // or once the file of that very name is kept aside: such a name is
    // taken, as one handed out before is.
    const Platform::Folder &dir = set_->GetFolder(folder);
    auto taken = [&dir](const std::string &name) { return dir.MayBeAliasOfOther(name); };
    KidsODBBlobNames names;
    for (const Blob &blob : blobs_) {
        std::string name = names.Claim(blob.file_name, taken);
        plan_.names.push_back(name);
        const uint8_t *bytes = reinterpret_cast<const uint8_t *>(blob.column->values8.data());
        if (!set_->Write(folder, name, bytes, blob.column->values8.size())) {
            Utils::ReportWriteFailure(dir.EntryPath(name));
            return false;
        }
    }
    return true;
}

bool KidsODBBlobFiles::Commit()
{
    std::string failed;
    Utils::FileSet::Outcome outcome = set_->Commit(&failed);
    if (outcome == Utils::FileSet::Outcome::Done)
        return true;
    if (failed == main_path_)
        DebugPrintf("Cannot create/write file \"%s\"\n", failed.c_str());
    else
        Utils::ReportWriteFailure(failed);
    if (outcome == Utils::FileSet::Outcome::HalfWay) {
        if (set_->KeepsRecord())
            DebugPrintf(
                "The earlier files could not all be put back: the next conversion of \"%s\" completes "
                "the new set of files.\n",
                main_path_.c_str());
        else
            DebugPrintf("The earlier files could not all be put back: \"%s\" holds new and earlier blob "
                        "files.\n",
                        blob_dir_.c_str());
    }
    return false;
}

bool KidsODBSetLock::Take(const std::string &path)
{
    const size_t split = Platform::FolderPartLength(path);
    Platform::Folder folder;
    if (!folder.Open(path.substr(0, split), false))
        return true; // no folder, no set to mix (the conversion reports what it finds)
    if (lock_.TryAcquire(folder, Utils::FileSet::SetFilePath(path, "lock").substr(split)))
        return true;
    // The lock keeps runs of this program apart; it is no condition of a
    // conversion. Only a holder stops the run. The other failures are a
    // folder we may not write (read-only, or no permission: no set of ours
    // can change there, so there is nothing to mix), a file system without
    // locks, a shortage of descriptors, memory or space, or something this
    // program never makes at the lock's name: refusing would stop, for good,
    // conversions that work without the lock.
    if (errno != EWOULDBLOCK)
        return true;
    DebugPrintf("The file \"%s\" is being converted by another run.\n", path.c_str());
    return false;
}

bool kidsodb_recover_blob_set(const std::string &path, const std::string &blob_dir)
{
    switch (Utils::FileSet::Recover(path, blob_dir)) {
    case Utils::FileSet::Recovery::Done:
        return true;
    case Utils::FileSet::Recovery::Unusable:
        DebugPrintf(
            "The hidden file \"%s\" does not hold a record this program can act on; it was left as it "
            "is and may be removed.\n",
            Utils::FileSet::RecordPath(path).c_str());
        return false;
    case Utils::FileSet::Recovery::Failed:
        break;
    }
    const char *reason = std::strerror(errno);
    DebugPrintf("An earlier conversion of \"%s\" was stopped while it replaced the file and its blob files, "
                "and what it left cannot be put right.\nError given by the system: %s\n",
                path.c_str(), reason);
    return false;
}

Utils::EntryRead KidsODBBlobReader::Read(const std::string &name, int line, uint64_t max_size, uint8_t **data,
                                         uint64_t *size)
{
    if (!folder_.IsOpen()) {
        if (const char *reason = blob_folder_refusal(blob_dir_)) {
            DebugPrintf("Error in <Rows> at line %d. The blob directory \"%s\" cannot be used: %s.", line,
                        blob_dir_.c_str(), reason);
            return Utils::EntryRead::Failed;
        }
        // The blob folder may come from anywhere: a link as the folder, or in
        // it, could lead to any file of the system.
        if (!folder_.Open(blob_dir_, true)) {
            if (errno == ELOOP) {
                DebugPrintf("Error in <Rows> at line %d. The blob directory \"%s\" is a link, which is never "
                            "followed.",
                            line, blob_dir_.c_str());
            } else {
                const char *reason = std::strerror(errno);
                DebugPrintf("Cannot open file \"%s\" for reading.\nError given by the system: %s",
                            EntryPath(name).c_str(), reason);
            }
            return Utils::EntryRead::Failed;
        }
    }
    // On Windows a name may be the short name of another file: what it
    // reaches then is no blob file of that name.
    if (folder_.IsAliasOfOther(name)) {
        DebugPrintf("Error in <Rows> at line %d. The attribute \"binary\" must name a file in the blob "
                    "directory, but \"%s\" reaches another file through its short name.\n",
                    line, EntryPath(name).c_str());
        return Utils::EntryRead::Failed;
    }
    return Utils::ReadFolderEntry(folder_, name, max_size, data, size, true);
}

bool KidsODBCompileState::AddBlobFile(KidsODBColumn &column, const std::string &name, int line,
                                      const std::string &column_text)
{
    uint64_t size = 0;
    if (!read_blob_file(nullptr, blob_reader_, name, line, size_.Room(), object_text_, column_text, &size))
        return false;
    size_.AddRows(size); // measured within the room
    blob_files_.push_back({&column, name, line, object_text_, column_text, size});
    return true;
}

bool KidsODBCompileState::ReadBlobFiles()
{
    for (const BlobFile &file : blob_files_) {
        // A file that has grown since it was measured may take what is left,
        // in whole 4-byte steps, so that its record's padding still fits.
        uint64_t room = file.size + (size_.Room() & ~uint64_t(3));
        uint64_t size = 0;
        if (!read_blob_file(file.column, blob_reader_, file.name, file.line, room, file.object_text,
                            file.column_text, &size))
            return false;
        if (size > file.size)
            size_.AddRows((size - file.size + 3) & ~uint64_t(3));
    }
    return true;
}
