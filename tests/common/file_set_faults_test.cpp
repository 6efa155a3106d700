// Putting right what a stopped run left while the system fails: each call
// of the folder that the recovery makes fails once in turn, as the system
// itself could answer it (a lost network path, an access denied, memory
// that runs out). Whatever fails, no byte of the set is lost, nothing
// beside the set changes, the recovery says it is done only when it is,
// and the next recovery completes what the failed one left.
#include "common/utils/file_set.h"

#include <cerrno>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h> // the system's error codes
#endif

#include "support/fault_hook.h"
#include "support/temp_dir.h"

namespace {

using testing_support::FailingCall;
using testing_support::TempDir;
using Recovery = Utils::FileSet::Recovery;
using Files = std::map<std::string, std::string>;

const char kMagic[] = "gamedata_converter file set 2";
const char kTag[] = "0123456789abcdef";

// How far the stopped run had brought one file of the set.
enum class Left {
    Written,   // its new file is whole under its hidden name
    KeptAside, // and the earlier file moved to its own hidden name (the rename form)
    InPlace,   // the new file stands at the target, the earlier one still kept aside
};

struct Planted {
    bool owned; // in the blob folder "set/main", else beside "set/main.xml"
    std::string target;
    std::string earlier; // "" when the set had no such file
    Left left;
};

// A stopped run of the set "set/main.xml" with its blob folder.
struct Stopped {
    const char *id;
    bool committing;    // its record says "commit", else "writing"
    bool owned_created; // the blob folder was made by that run
    std::vector<Planted> files;
};

void PrintTo(const Stopped &stopped, std::ostream *out)
{
    *out << stopped.id;
}

const Stopped kStopped[] = {
    {"CommitStoppedHalfWay",
     true,
     false,
     {{true, "a.bin", "earlier a", Left::InPlace},
      {true, "b.bin", "", Left::InPlace},
      {true, "c.bin", "earlier c", Left::KeptAside},
      {true, "d.bin", "earlier d", Left::Written},
      {true, "e.bin", "", Left::Written},
      {false, "main.xml", "earlier xml", Left::Written}}},
    {"WritingOverAnEarlierSet",
     false,
     false,
     {{true, "a.bin", "earlier a", Left::Written},
      {true, "b.bin", "", Left::Written},
      {false, "main.xml", "earlier xml", Left::Written}}},
    {"WritingAFirstSet",
     false,
     true,
     {{true, "a.bin", "", Left::Written}, {true, "b.bin", "", Left::Written}}},
};

// Paths under the test folder.
std::string path_of(const Planted &file)
{
    return (file.owned ? "set/main/" : "set/") + file.target;
}

std::string hidden_of(const Planted &file, size_t number, const char *suffix)
{
    return (file.owned ? "set/main/." : "set/.") + file.target + "." + kTag + "-" + std::to_string(number) +
           suffix;
}

std::string new_bytes(const Planted &file)
{
    return "new " + file.target;
}

const char kRecord[] = "set/.main.xml.commit";
const char kRecordTemp[] = "set/.main.xml.0123456789abcdef-record.tmp";

// What the stopped run left, beside files that are none of the set's: the
// user's own, a file of the blob folder that the run did not write, the
// hidden file of another set of the same tag, and a folder outside.
void plant(const TempDir &root, const Stopped &stopped)
{
    root.write("outside/victim", "victim");
    root.write("set/precious.txt", "precious");
    root.write("set/.other.xml." + std::string(kTag) + "-0.tmp", "another set's");
    if (!stopped.owned_created)
        root.write("set/main/z.bin", "not in the record");
    std::string record;
    auto field = [&record](const std::string &text) { record += text + '\0'; };
    for (const char *head :
         {kMagic, kTag, stopped.committing ? "commit" : "writing", "main.xml", "1", "main"})
        field(head);
    field(stopped.owned_created ? "1" : "0");
    for (size_t number = 0; number < stopped.files.size(); number++) {
        const Planted &file = stopped.files[number];
        const bool kept = !file.earlier.empty() && file.left != Left::Written;
        if (!file.earlier.empty() && !kept)
            root.write(path_of(file), file.earlier);
        if (kept)
            root.write(hidden_of(file, number, ".old"), file.earlier);
        if (file.left == Left::InPlace)
            root.write(path_of(file), new_bytes(file));
        else
            root.write(hidden_of(file, number, ".tmp"), new_bytes(file));
        if (stopped.committing) {
            field(file.owned ? "1" : "0");
            field(file.target);
        }
    }
    root.write(kRecordTemp, "the record's replacement, cut short");
    root.write(kRecord, record);
}

// Every name the set may have: its files, their hidden names, the record
// and its replacement, and a blob folder the run made.
std::vector<std::string> names_of_set(const Stopped &stopped)
{
    std::vector<std::string> names = {kRecord, kRecordTemp};
    if (stopped.owned_created)
        names.push_back("set/main");
    for (size_t number = 0; number < stopped.files.size(); number++) {
        const Planted &file = stopped.files[number];
        names.push_back(path_of(file));
        names.push_back(hidden_of(file, number, ".tmp"));
        names.push_back(hidden_of(file, number, ".old"));
    }
    return names;
}

Files without(Files files, const std::vector<std::string> &names)
{
    for (const std::string &name : names)
        files.erase(name);
    return files;
}

// The set once put right: the new set of a commit, the earlier set of a run
// that did not reach its commit; no hidden file of the set, and no blob
// folder that the stopped run made and left empty.
Files put_right(const Files &planted, const Stopped &stopped)
{
    Files files = without(planted, names_of_set(stopped));
    for (const Planted &file : stopped.files) {
        if (stopped.committing)
            files[path_of(file)] = new_bytes(file);
        else if (!file.earlier.empty())
            files[path_of(file)] = file.earlier;
    }
    return files;
}

// What a recovery that failed may leave: every file of the set holds its
// earlier or its new bytes, and a commit's new bytes stand at the target
// or under their hidden name, from where the next recovery puts them in
// place; a set that never reached its commit keeps its earlier files where
// they are.
void expect_nothing_lost(const Files &now, const Stopped &stopped)
{
    auto at = [&now](const std::string &name) {
        auto found = now.find(name);
        return found == now.end() ? std::string() : found->second;
    };
    for (size_t number = 0; number < stopped.files.size(); number++) {
        const Planted &file = stopped.files[number];
        SCOPED_TRACE(file.target);
        const std::string target = at(path_of(file));
        const std::string temp = at(hidden_of(file, number, ".tmp"));
        const std::string kept = at(hidden_of(file, number, ".old"));
        for (const std::string &bytes : {target, temp, kept})
            EXPECT_TRUE(bytes.empty() || bytes == file.earlier || bytes == new_bytes(file)) << bytes;
        if (stopped.committing)
            EXPECT_TRUE(target == new_bytes(file) || temp == new_bytes(file));
        else
            EXPECT_EQ(target, file.earlier);
    }
}

#ifdef _WIN32
const std::vector<std::pair<const char *, unsigned long>> kFailures = {
    {"ERROR_BAD_NETPATH", ERROR_BAD_NETPATH},     {"ERROR_NETNAME_DELETED", ERROR_NETNAME_DELETED},
    {"ERROR_INVALID_DRIVE", ERROR_INVALID_DRIVE}, {"ERROR_FILENAME_EXCED_RANGE", ERROR_FILENAME_EXCED_RANGE},
    {"ERROR_ACCESS_DENIED", ERROR_ACCESS_DENIED},
};
#else
const std::vector<std::pair<const char *, unsigned long>> kFailures = {
    {"EIO", EIO},
    {"EACCES", EACCES},
    {"ENOMEM", ENOMEM},
};
#endif

// For each stopped run, the recovery's first call fails, then its second,
// and so on, each with the next failure of the list in turn, until a
// recovery makes fewer calls than the one to fail.
class FileSetFaults : public testing::TestWithParam<Stopped> {};

TEST_P(FileSetFaults, RecoveryThatMeetsAFailureLosesNothingAndIsCompletedNextTime)
{
    const Stopped &stopped = GetParam();
    Files planted;
    {
        TempDir root;
        plant(root, stopped);
        planted = testing_support::Snapshot(root.path());
    }
    const Files done = put_right(planted, stopped);
    const Files outside = without(planted, names_of_set(stopped));
    for (int call = 1;; call++) {
        const auto &[failure, error] = kFailures[size_t(call - 1) % kFailures.size()];
        SCOPED_TRACE(std::string(failure) + " at call " + std::to_string(call));
        TempDir root;
        plant(root, stopped);
        const std::string main = root.file("set/main.xml");
        const std::string blobs = root.file("set/main");

        Recovery recovery;
        bool failed = false;
        bool record_unseen = false; // the failure hid whether a record stands
        std::string which;          // the call that failed, for the messages
        {
            FailingCall failing(call, error);
            recovery = Utils::FileSet::Recover(main, blobs, testing_support::BinNames);
            failed = failing.Failed();
            which = "call " + std::to_string(int(failing.FailedCall())) + " on " + failing.FailedName();
            record_unseen = failed && ((failing.FailedCall() == Platform::FaultCall::Open &&
                                        failing.FailedName() == root.file("set/")) ||
                                       (failing.FailedCall() == Platform::FaultCall::Kind &&
                                        failing.FailedName() == ".main.xml.commit"));
        }
        SCOPED_TRACE(which);
        const Files now = testing_support::Snapshot(root.path());
        EXPECT_EQ(without(now, names_of_set(stopped)), outside);
        if (record_unseen) {
            EXPECT_EQ(recovery, Recovery::CannotTell);
            EXPECT_EQ(now, planted);
        }
        if (!failed) {
            EXPECT_EQ(recovery, Recovery::Done);
            EXPECT_EQ(now, done);
            break; // every call of a whole recovery has failed once
        }
        ASSERT_LT(call, 1000);
        if (recovery == Recovery::Done) {
            EXPECT_EQ(now, done); // the failure did not matter
            continue;
        }
        expect_nothing_lost(now, stopped);
        if (now.count(kRecord) == 0) {
            EXPECT_EQ(now, done); // the record goes last
        }
        EXPECT_EQ(Utils::FileSet::Recover(main, blobs, testing_support::BinNames), Recovery::Done);
        EXPECT_EQ(testing_support::Snapshot(root.path()), done);
    }
}

INSTANTIATE_TEST_SUITE_P(StoppedRuns, FileSetFaults, testing::ValuesIn(kStopped),
                         [](const testing::TestParamInfo<Stopped> &run) {
                             return std::string(run.param.id);
                         });

} // namespace
