#ifndef COMMON_UTILS_FILE_SET_RECORD_H
#define COMMON_UTILS_FILE_SET_RECORD_H

// The commit record of a set (Utils::FileSet): how it is written and how it
// is read back. It is a sequence of fields, each ended by a NUL: the magic,
// the set's tag, the state, the main file's name, the number of owned
// folders ("0" or "1"), and for the owned folder its name (a folder
// directly in the main file's folder) and whether the set made it ("1") or
// found it ("0"). In the state kCommitting two fields per new file follow,
// in the order of their numbers: its folder ("0" for the main file's, "1"
// for the owned one) and the name it takes.
//
// The record is read from disk, so it is outside input: Parse accepts only
// what this program writes for the very set it is given.
//
// For the units of Utils::FileSet only.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace Utils {
namespace set_record {

// New files may be in the making: they are to be removed.
extern const char kWriting[];
// Every new file is whole: they are to be put in place.
extern const char kCommitting[];

// Room for one entry of the record (its folder's number and its name,
// which no file system lets pass 1 KiB in UTF-8) and for the rest of it. A
// record larger than these allow for the files its folders hold was not
// written by this program.
const size_t kMaxEntryBytes = 1024;
const size_t kMaxHeadBytes = 64 * 1024;

// Writes the fields of a record into a file, one after another. Takes no
// memory of its own.
class Writer {
public:
    explicit Writer(FILE *file) : file_(file) {}

    // The fields before the entries. owned_name: "" for a set without an
    // owned folder.
    void Head(std::string_view tag, const char *state, std::string_view main_name,
              std::string_view owned_name, bool owned_created);
    // One entry of a record in the state kCommitting.
    void Entry(bool owned, std::string_view target);

    // Flushes and closes the file; false with errno set to the error of the
    // first step that failed.
    bool Close();

private:
    void Put(std::string_view field);

    FILE *file_;
    int error_ = 0;
};

// What a record says.
struct Record {
    struct Entry {
        size_t folder; // 0: the main file's folder, 1: the owned folder
        std::string_view target;
    };
    std::string tag;
    std::string main_name; // as the record spells it: the stopped run's hidden files are named after it
    bool committing = false;
    bool has_owned = false;
    bool owned_created = false; // the owned folder was made by the stopped run
    std::vector<Entry> entries;
};

enum class Parsed {
    Whole,    // a record this program wrote for the set
    CutShort, // the start of a first record, whose writing stopped before anything else was made
    Invalid,  // anything else, never to be acted on
};

// A rule for the names of the files of the owned folder: true for a name
// that the set's owner could have given a file there.
using NameRule = bool (*)(const std::string &name);

// Reads the record in bytes for the set whose main file is main_name and
// whose owned folder is owned_name ("" for none). A Whole record names that
// main file and that owned folder (names compared as the system compares
// them: on Windows in any letter case), has at most max_entries entries,
// names the main file as its one entry in the main file's folder and in the
// owned folder only names that owned_rule accepts, and never one file
// twice (two names the system takes as one). The entries' targets point
// into bytes.
Parsed Parse(std::string_view bytes, const std::string &main_name, const std::string &owned_name,
             size_t max_entries, NameRule owned_rule, Record *record);

} // namespace set_record
} // namespace Utils

#endif // COMMON_UTILS_FILE_SET_RECORD_H
