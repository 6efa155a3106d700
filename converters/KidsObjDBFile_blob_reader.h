#ifndef CONVERTERS_KIDSOBJDBFILE_BLOB_READER_H
#define CONVERTERS_KIDSOBJDBFILE_BLOB_READER_H

// The reading of a document's blob files when it is compiled. Not for
// callers outside the object database's units.

#include <cstdint>
#include <string>

#include "common/platform/folder.h"
#include "common/utils/files.h"

// Reads the blob files of one document from its blob folder, which it opens
// once, at the first use, and never through a link. line is the line of the
// "Rows" element that names the file, for messages.
class KidsODBBlobReader {
public:
    explicit KidsODBBlobReader(const std::string &blob_dir) : blob_dir_(blob_dir) {}

    // Measures the blob file name as Utils::MeasureFolderEntry does. Failed
    // after a message also when the blob folder cannot be used, and when
    // name reaches a file of another name (on Windows its short name).
    Utils::EntryRead Measure(const std::string &name, int line, uint64_t *size);
    // Reads the blob file name as Utils::ReadFolderEntry does, else as
    // Measure.
    Utils::EntryRead Read(const std::string &name, int line, uint64_t max_size, uint8_t **data,
                          uint64_t *size);
    // The path of the blob file name, for messages.
    std::string EntryPath(const std::string &name) const { return Utils::MakePathString(blob_dir_, name); }

private:
    // Opens the blob folder at the first use; false after a message.
    bool OpenFolder(const std::string &name, int line);

    std::string blob_dir_;
    Platform::Folder folder_;
};

#endif // CONVERTERS_KIDSOBJDBFILE_BLOB_READER_H
