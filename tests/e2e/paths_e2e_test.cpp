// Inputs given by paths of every form a Windows user may type: a network
// share (\\server\share\...), the \\?\ and \\.\ forms, \\?\UNC\, and a path
// of more than 260 characters. Every conversion writes its output next to
// its input, with the bytes that an ordinary path gives, the object
// database its blob folder beside the XML file, and nothing anywhere else.
// The long path runs against the Linux programs as well; the other forms
// mean something else there (a backslash separates folders).
//
// An object database's set (its XML file, blob folder, record and lock)
// lies beside the XML file for every form, the root of the current drive
// ("\db.kidsobjdb") and a drive's current folder ("Q:db.kidsobjdb")
// included: under wine the drive is one of the test's own, on a folder of
// the test. The Linux programs take the relative and absolute forms; "/db"
// there would write at the root of the machine, and only the unit tables of
// the blob folder and of the set's names show it.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Driven from a POSIX host, also for the Windows programs; the Windows build
// of the tests compiles none of this.
#ifndef _WIN32

#include "e2e/blob_set_support.h"
#include "e2e/cli_runner.h"
#include "support/sample_files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// The network share and the drive that wine maps to folders of a test.
const char kServer[] = "gcpathserver";
const char kShare[] = "share";
const std::string kShareDevice = std::string("unc/") + kServer + "/" + kShare;
const char kDrive[] = "Q:";
const char kDriveDevice[] = "q:";

// An entry of the wine prefix's dosdevices folder that leads to a folder of
// the test: "unc/<server>/<share>" is a network share, "<letter>:" a drive.
// Removed again, with the folder made for it, when the object goes; none
// is made without a prefix (WINEPREFIX), which the Linux programs need not.
class DosDevice {
public:
    DosDevice(const std::string &name, const fs::path &target)
    {
        const char *prefix = std::getenv("WINEPREFIX");
        if (!prefix || !*prefix)
            return;
        link_ = fs::path(prefix) / "dosdevices" / name;
        std::error_code ec;
        made_ = fs::create_directories(link_.parent_path(), ec);
        fs::remove(link_, ec);
        fs::create_directory_symlink(target, link_, ec);
        ready_ = !ec;
    }
    ~DosDevice()
    {
        std::error_code ec;
        if (link_.empty())
            return;
        fs::remove(link_, ec);
        if (made_)
            fs::remove(link_.parent_path(), ec);
    }
    DosDevice(const DosDevice &) = delete;
    DosDevice &operator=(const DosDevice &) = delete;

    bool ready() const { return ready_; }

private:
    fs::path link_;
    bool made_ = false;
    bool ready_ = false;
};

// A folder whose path is longer than 260 characters, in three steps of a
// little over 100.
const std::string kLongFolder =
    std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c') + "/data";

// The form of a path under test: how the folder of the inputs is written on
// the command line, given the test's folder root (a Linux path) and the
// folder of the inputs under it.
struct PathForm {
    const char *name;
    bool windows_only;
    std::string (*folder)(const std::string &root, const std::string &data);
    const std::string *data; // the folder of the inputs under root
};

const std::string kData = "data";

const PathForm kForms[] = {
    {"network", true,
     [](const std::string &, const std::string &data) {
         return std::string("\\\\") + kServer + "\\" + kShare + "\\" + data;
     },
     &kData},
    {"verbatim", true,
     [](const std::string &root, const std::string &data) {
         return "\\\\?\\" + e2e::WindowsPath(root + "/" + data);
     },
     &kData},
    {"device", true,
     [](const std::string &root, const std::string &data) {
         return "\\\\.\\" + e2e::WindowsPath(root + "/" + data);
     },
     &kData},
    {"verbatim_network", true,
     [](const std::string &, const std::string &data) {
         return std::string("\\\\?\\UNC\\") + kServer + "\\" + kShare + "\\" + data;
     },
     &kData},
    {"long", false,
     [](const std::string &root, const std::string &data) {
         std::string path = root + "/" + data;
         return e2e::WindowsPrograms() ? e2e::WindowsPath(path) : path;
     },
     &kLongFolder},
};

// One conversion: the input under the folder of the inputs, and the program.
struct Step {
    const char *input;
    bool fast;
};

// The seven conversions, each reading what is there: the binary tables and
// the database, their text forms, and the binary forms again from those.
const Step kSteps[] = {
    {"a.oid", true},      {"a.mtl", true},         {"a.mtl.txt", true},         {"a.ktid", true},
    {"a.ktid.txt", true}, {"db.kidsobjdb", false}, {"db.kidsobjdb.xml", false},
};

const std::string kMtl = testing_support::MtlBytes({{0x10, {0, 1}}, {0x20, {2}}}, {{1, 2}});
const std::string kKtid = testing_support::KtidBytes({{3, 0x10}, {4, 0x20}});
const std::string kOid = testing_support::OidBytes({{1, 0x0696ca22, 0}});

// The inputs in folder data of dir, and the names file in work/, where the
// programs run.
void write_inputs(const TempDir &dir, const std::string &data)
{
    using namespace testing_support::sample_db;
    dir.write("work/master.bin", MasterBin());
    dir.write(data + "/a.oid", kOid);
    dir.write(data + "/a.mtl", kMtl);
    dir.write(data + "/a.ktid", kKtid);
    dir.write(data + "/db.kidsobjdb", Database());
}

// What a series of conversions gave: each run, and every file and folder in
// the test's folder with its bytes (folders as "<folder>"), the folder of
// the inputs written as "{data}" and the folders that lead to it left out.
struct Outcome {
    std::vector<e2e::RunResult> runs;
    std::map<std::string, std::string> files;
};

// Runs every step with its input given as folder + separator + name, from
// dir's folder work/.
Outcome convert_all(const TempDir &dir, const std::string &data, const std::string &folder, char separator)
{
    Outcome outcome;
    for (const Step &step : kSteps) {
        const std::string &program = step.fast ? e2e::ConverterFast() : e2e::Converter();
        outcome.runs.push_back(e2e::Run(program, {folder + separator + step.input}, dir.file("work")));
    }
    for (const std::string &file : dir.list()) {
        if (data.compare(0, file.size() + 1, file + "/") == 0)
            continue; // a folder on the way to the inputs
        std::string name = file;
        if (name.compare(0, data.size(), data) == 0)
            name = "{data}" + name.substr(data.size());
        outcome.files[name] = fs::is_directory(dir.path() / file) ? "<folder>" : dir.read(file);
    }
    return outcome;
}

// The Rows line of the blob column in the sample database's XML form.
int blob_rows_line()
{
    const std::string xml = testing_support::sample_db::Xml();
    return 1 + int(std::count(xml.begin(), xml.begin() + long(xml.find("<Rows binary")), '\n'));
}

std::vector<std::string> names(const std::map<std::string, std::string> &files)
{
    std::vector<std::string> out;
    for (const auto &file : files)
        out.push_back(file.first);
    return out;
}

// Which of the names that the conversions write (each file's and folder's
// own name, and the hidden names beside them) stand at the root of the
// drive (the Linux root, drive Z:). Only these names are looked at: other
// processes may change the root meanwhile.
std::vector<std::string> outputs_at_root(const std::map<std::string, std::string> &files)
{
    std::vector<std::string> found;
    std::vector<std::string> leaves;
    for (const auto &file : files) {
        for (const fs::path &part : fs::path(file.first))
            leaves.push_back(part.string());
    }
    for (const auto &entry : fs::directory_iterator("/")) {
        const std::string name = entry.path().filename().string();
        for (const std::string &leaf : leaves) {
            if (name == leaf || name.compare(0, leaf.size() + 2, "." + leaf + ".") == 0)
                found.push_back(name);
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

TEST(PathForms, EveryConversionWritesBesideItsInputWhateverThePathForm)
{
    // The reference: inputs named relative to the current folder.
    TempDir reference;
    write_inputs(reference, kData);
    const Outcome expected = convert_all(reference, kData, "../" + kData, '/');
    for (size_t i = 0; i < expected.runs.size(); i++) {
        SCOPED_TRACE(kSteps[i].input);
        EXPECT_EQ(expected.runs[i].exit_code, 0);
        EXPECT_EQ(expected.runs[i].err, "");
    }
    using namespace testing_support::sample_db;
    EXPECT_EQ(reference.read("data/a.mtl"), kMtl);
    EXPECT_EQ(reference.read("data/a.ktid"), kKtid);
    EXPECT_EQ(reference.read("data/db.kidsobjdb"), Database());
    EXPECT_EQ(reference.read("data/db.kidsobjdb.xml"), Xml());
    EXPECT_EQ(reference.read("data/" + kBlobFile), kBlob);

    for (const PathForm &form : kForms) {
        if (form.windows_only && !e2e::WindowsPrograms())
            continue;
        SCOPED_TRACE(form.name);
        TempDir dir;
        DosDevice share(kShareDevice, dir.path());
        if (e2e::WindowsPrograms()) {
            ASSERT_TRUE(share.ready()) << "no network share in the wine prefix (WINEPREFIX)";
        }
        write_inputs(dir, *form.data);
        const std::string folder = form.folder(dir.path().string(), *form.data);
        const std::vector<std::string> root_before = outputs_at_root(expected.files);

        const Outcome outcome = convert_all(dir, *form.data, folder, e2e::WindowsPrograms() ? '\\' : '/');
        for (size_t i = 0; i < outcome.runs.size(); i++) {
            SCOPED_TRACE(folder + " " + kSteps[i].input);
            EXPECT_EQ(outcome.runs[i].exit_code, 0);
            EXPECT_EQ(outcome.runs[i].err, expected.runs[i].err);
            EXPECT_EQ(outcome.runs[i].out, expected.runs[i].out);
        }
        // The same files with the same bytes beside the inputs, and nothing
        // at the root of the drive (the Linux root, drive Z:) either.
        EXPECT_EQ(names(outcome.files), names(expected.files));
        for (const auto &file : expected.files) {
            auto found = outcome.files.find(file.first);
            if (found != outcome.files.end()) {
                EXPECT_TRUE(found->second == file.second) << file.first << " differs";
            }
        }
        EXPECT_EQ(outputs_at_root(expected.files), root_before);
    }
}

// On Windows "Z:db.kidsobjdb" names db.kidsobjdb in the current folder of
// drive Z: (under wine the drive of the test's folder). The XML file, its
// blob folder and the set's hidden files all lie there, never at the
// drive's root, and the compile gives the database back.
TEST(PathForms, ADriveRelativePathConvertsInTheDrivesCurrentFolder)
{
    if (!e2e::WindowsPrograms())
        GTEST_SKIP() << "a path with a drive alone is a Windows path";
    using namespace testing_support::sample_db;
    TempDir dir;
    dir.write("master.bin", MasterBin());
    dir.write("db.kidsobjdb", Database());
    const std::string drive = e2e::WindowsPath(dir.path().string()).substr(0, 2);
    ASSERT_EQ(drive[1], ':');
    const std::map<std::string, std::string> written = {
        {"db.kidsobjdb.xml", Xml()}, {"db.kidsobjdb", Database()}, {kBlobFile, kBlob}};
    const std::vector<std::string> root_before = outputs_at_root(written);
    const std::vector<std::string> whole_set = {"db", "db.kidsobjdb", "db.kidsobjdb.xml", kBlobFile,
                                                "master.bin"};

    const e2e::RunResult decompiled =
        e2e::Run(e2e::Converter(), {drive + "db.kidsobjdb"}, dir.path().string());
    EXPECT_EQ(decompiled.exit_code, 0);
    EXPECT_EQ(decompiled.err, "");
    EXPECT_EQ(decompiled.out, "Map loaded with 7 values.\n3 objects read.\nFile successfully decompiled.\n" +
                                  std::string(e2e::kPrompt));
    EXPECT_EQ(dir.list(), whole_set);
    EXPECT_EQ(dir.read("db.kidsobjdb.xml"), Xml());
    EXPECT_EQ(dir.read(kBlobFile), kBlob);

    fs::remove(dir.path() / "db.kidsobjdb");
    const e2e::RunResult compiled =
        e2e::Run(e2e::Converter(), {drive + "db.kidsobjdb.xml"}, dir.path().string());
    EXPECT_EQ(compiled.exit_code, 0);
    EXPECT_EQ(compiled.err, "");
    EXPECT_EQ(dir.list(), whole_set);
    EXPECT_EQ(dir.read("db.kidsobjdb"), Database());
    EXPECT_EQ(outputs_at_root(written), root_before);
}

// The form of the path of an object database under test: how the folder
// that holds it is written on the command line (with its final separator),
// given the test's folder dir (a Linux path). Under wine dir is drive
// kDrive and the network share too, and the runs' current folder dir/work
// lies on that drive: wine names a Unix folder through the drive whose
// folder holds it most closely, here kDrive rather than Z: ("/").
struct SetForm {
    const char *name;
    bool windows_only;
    std::string (*folder)(const std::string &dir);
    const char *set; // the folder under dir where the set lies: "" or "work/"
};

const SetForm kSetForms[] = {
    {"relative", false,
     [](const std::string &) { return std::string("..") + (e2e::WindowsPrograms() ? "\\" : "/"); }, ""},
    {"name_alone", false, [](const std::string &) { return std::string(); }, "work/"},
    {"absolute", false,
     [](const std::string &dir) { return e2e::WindowsPrograms() ? e2e::WindowsPath(dir) + "\\" : dir + "/"; },
     ""},
    {"drive_root", true, [](const std::string &) { return std::string(kDrive) + "\\"; }, ""},
    {"current_drive_root", true, [](const std::string &) { return std::string("\\"); }, ""},
    {"drive_relative", true, [](const std::string &) { return std::string(kDrive); }, "work/"},
    {"network", true,
     [](const std::string &) { return std::string("\\\\") + kServer + "\\" + kShare + "\\"; }, ""},
    {"verbatim", true, [](const std::string &) { return "\\\\?\\" + std::string(kDrive) + "\\"; }, ""},
    {"device", true, [](const std::string &) { return "\\\\.\\" + std::string(kDrive) + "\\"; }, ""},
    {"verbatim_network", true,
     [](const std::string &) { return std::string("\\\\?\\UNC\\") + kServer + "\\" + kShare + "\\"; }, ""},
};

// A set converted as a user converts it: what each run of a decompile and
// a compile printed, and the set's files (the binary file, the XML file and
// the blob folder) by name, as testing_support::Snapshot gives them.
struct ConvertedSet {
    e2e::RunResult decompiled;
    e2e::RunResult compiled;
    std::map<std::string, std::string> files;
};

// The set of database, decompiled and compiled again by its name alone in
// its own folder, with the names file there.
ConvertedSet converted(const std::string &database)
{
    TempDir dir;
    dir.write("master.bin", testing_support::sample_db::MasterBin());
    dir.write("db.kidsobjdb", database);
    ConvertedSet set;
    set.decompiled = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string());
    fs::remove(dir.path() / "db.kidsobjdb");
    set.compiled = e2e::Run(e2e::Converter(), {"db.kidsobjdb.xml"}, dir.path().string());
    set.files = testing_support::Snapshot(dir.path());
    set.files.erase("master.bin");
    return set;
}

// What the test's folder holds with the files of a set in its folder set:
// those, and the names file in the current folder work/.
std::map<std::string, std::string> holding(const std::string &set,
                                           const std::map<std::string, std::string> &files)
{
    std::map<std::string, std::string> all = {{"work", "folder"},
                                              {"work/master.bin", testing_support::sample_db::MasterBin()}};
    for (const auto &[name, bytes] : files)
        all[set + name] = bytes;
    return all;
}

// For every form of path a user may type, a set's files live beside its XML
// file: a decompile writes the XML file and the blob folder there and
// nothing in the current folder or anywhere else, and the compile gives the
// database back. The record and the lock are found there too: a commit
// that a killed decompile stopped half-way (its record, the new files under
// their hidden names, one of them in place with the earlier file kept
// aside) is completed by a compile given the path in that form, and a
// folder at the lock's name stops one.
TEST(PathForms, ASetLiesBesideItsXmlFileWhateverThePathForm)
{
    const std::string earlier = e2e::BlobsDatabase(2, 'o');
    const std::string newer = e2e::BlobsDatabase(2, 'n');
    const ConvertedSet before = converted(earlier);
    const ConvertedSet after = converted(newer);
    for (const ConvertedSet *set : {&before, &after}) {
        ASSERT_EQ(set->decompiled.exit_code, 0);
        ASSERT_EQ(set->decompiled.err, "");
        ASSERT_EQ(set->compiled.exit_code, 0);
        ASSERT_EQ(set->compiled.err, "");
    }
    ASSERT_EQ(before.files.at("db.kidsobjdb"), earlier);
    ASSERT_EQ(after.files.at("db.kidsobjdb"), newer);
    std::vector<std::string> blobs;
    for (const auto &file : after.files) {
        if (file.first.compare(0, 3, "db/") == 0)
            blobs.push_back(file.first.substr(3));
    }
    ASSERT_EQ(blobs.size(), 2u);
    const std::string tag = e2e::kPlantedTag;
    const std::string lock_refusal =
        " is not a lock file of this program; it was left as it is, and the set is "
        "not converted until it is removed.\nCompilation failed.\n";

    for (const SetForm &form : kSetForms) {
        if (form.windows_only && !e2e::WindowsPrograms())
            continue;
        SCOPED_TRACE(form.name);
        TempDir dir;
        DosDevice drive(kDriveDevice, dir.path());
        DosDevice share(kShareDevice, dir.path());
        if (e2e::WindowsPrograms()) {
            ASSERT_TRUE(drive.ready() && share.ready())
                << "no drive or share in the wine prefix (WINEPREFIX)";
        }
        const std::string set = form.set;
        dir.write("work/master.bin", testing_support::sample_db::MasterBin());
        dir.write(set + "db.kidsobjdb", earlier);
        const std::string folder = form.folder(dir.path().string());
        const std::string cwd = dir.file("work");
        const std::vector<std::string> root_before = outputs_at_root(before.files);

        const e2e::RunResult decompiled = e2e::Run(e2e::Converter(), {folder + "db.kidsobjdb"}, cwd);
        EXPECT_EQ(decompiled.exit_code, 0);
        EXPECT_EQ(decompiled.out, before.decompiled.out);
        EXPECT_EQ(decompiled.err, "");
        EXPECT_EQ(testing_support::Snapshot(dir.path()), holding(set, before.files));

        fs::remove(dir.path() / (set + "db.kidsobjdb"));
        const e2e::RunResult compiled = e2e::Run(e2e::Converter(), {folder + "db.kidsobjdb.xml"}, cwd);
        EXPECT_EQ(compiled.exit_code, 0);
        EXPECT_EQ(compiled.out, before.compiled.out);
        EXPECT_EQ(compiled.err, "");
        EXPECT_EQ(testing_support::Snapshot(dir.path()), holding(set, before.files));
        EXPECT_EQ(outputs_at_root(before.files), root_before);
        if (testing_support::Snapshot(dir.path()) != holding(set, before.files))
            continue; // no set to plant a stopped run in

        // The decompile of the newer database, killed in its commit: the
        // first blob file in place (the earlier one kept aside), the others
        // still under their hidden names.
        dir.write(set + ".db.kidsobjdb.xml.commit",
                  e2e::StoppedCommitRecord({blobs[0], blobs[1], "db.kidsobjdb.xml"}));
        fs::rename(dir.path() / (set + "db/" + blobs[0]),
                   dir.path() / (set + "db/." + blobs[0] + "." + tag + "-0.old"));
        dir.write(set + "db/" + blobs[0], after.files.at("db/" + blobs[0]));
        dir.write(set + "db/." + blobs[1] + "." + tag + "-1.tmp", after.files.at("db/" + blobs[1]));
        dir.write(set + ".db.kidsobjdb.xml." + tag + "-2.tmp", after.files.at("db.kidsobjdb.xml"));
        const e2e::RunResult completed = e2e::Run(e2e::Converter(), {folder + "db.kidsobjdb.xml"}, cwd);
        EXPECT_EQ(completed.exit_code, 0);
        EXPECT_EQ(completed.out, after.compiled.out);
        EXPECT_EQ(completed.err, "");
        EXPECT_EQ(testing_support::Snapshot(dir.path()), holding(set, after.files));

        fs::create_directory(dir.path() / (set + ".db.kidsobjdb.xml.lock"));
        std::map<std::string, std::string> locked = holding(set, after.files);
        locked[set + ".db.kidsobjdb.xml.lock"] = "folder";
        const e2e::RunResult refused = e2e::Run(e2e::Converter(), {folder + "db.kidsobjdb.xml"}, cwd);
        EXPECT_EQ(refused.exit_code, 0);
        EXPECT_EQ(refused.err, "The hidden file \"" + folder + ".db.kidsobjdb.xml.lock\"" + lock_refusal);
        EXPECT_EQ(testing_support::Snapshot(dir.path()), locked);
        EXPECT_EQ(outputs_at_root(before.files), root_before);
    }
}

// To Windows a ':' in a name is a drive or a stream: a blob folder whose
// name holds one is refused with that reason, in both directions, and
// nothing is written.
TEST(PathForms, ABlobFolderWhoseNameHoldsAColonIsRefusedOnWindows)
{
    if (!e2e::WindowsPrograms())
        GTEST_SKIP() << "only Windows reads a ':' in a name";
    using namespace testing_support::sample_db;
    const std::string refusal = "The blob directory \"./co:lon\" cannot be used: its name holds \":\", which "
                                "Windows reads as a drive or a stream.";
    TempDir dir;
    dir.write("master.bin", MasterBin());
    dir.write("co:lon.kidsobjdb", Database());
    const e2e::RunResult decompiled = e2e::Run(e2e::Converter(), {"co:lon.kidsobjdb"}, dir.path().string());
    EXPECT_EQ(decompiled.exit_code, 0);
    EXPECT_EQ(decompiled.err, refusal + "\nDecompilation of file \"co:lon.kidsobjdb.xml\" failed.\n"
                                        "Decompilation failed.\n");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"co:lon.kidsobjdb", "master.bin"}));

    TempDir back;
    back.write("co:lon.kidsobjdb.xml", Xml());
    const e2e::RunResult compiled =
        e2e::Run(e2e::Converter(), {"co:lon.kidsobjdb.xml"}, back.path().string());
    EXPECT_EQ(compiled.exit_code, 0);
    EXPECT_EQ(compiled.err,
              "Error in <Rows> at line " + std::to_string(blob_rows_line()) + ". " + refusal +
                  "Compilation of file \"co:lon.kidsobjdb.xml\" failed.\nCompilation failed.\n");
    EXPECT_EQ(back.list(), std::vector<std::string>{"co:lon.kidsobjdb.xml"});
}

} // namespace

#endif // _WIN32
