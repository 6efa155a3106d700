// Inputs given by paths of every form a Windows user may type: a network
// share (\\server\share\...), the \\?\ and \\.\ forms, \\?\UNC\, and a path
// of more than 260 characters. Every conversion writes its output next to
// its input, with the bytes that an ordinary path gives, the object
// database its blob folder beside the XML file, and nothing anywhere else.
// The long path runs against the Linux programs as well; the other forms
// mean something else there (a backslash separates folders).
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

#include "e2e/cli_runner.h"
#include "support/sample_files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// The network share that wine maps to the test's folder.
const char kServer[] = "gcpathserver";
const char kShare[] = "share";

// \\<kServer>\<kShare> for the Windows programs under wine: a link in the
// prefix's dosdevices/unc folder, removed again when the object goes.
class NetworkShare {
public:
    explicit NetworkShare(const fs::path &target)
    {
        const char *prefix = std::getenv("WINEPREFIX");
        if (!prefix || !*prefix)
            return;
        server_ = fs::path(prefix) / "dosdevices" / "unc" / kServer;
        std::error_code ec;
        fs::create_directories(server_, ec);
        fs::remove(server_ / kShare, ec);
        fs::create_directory_symlink(target, server_ / kShare, ec);
        ready_ = !ec;
    }
    ~NetworkShare()
    {
        std::error_code ec;
        if (!server_.empty()) {
            fs::remove(server_ / kShare, ec);
            fs::remove(server_, ec);
        }
    }
    NetworkShare(const NetworkShare &) = delete;
    NetworkShare &operator=(const NetworkShare &) = delete;

    bool ready() const { return ready_; }

private:
    fs::path server_;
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
        NetworkShare share(dir.path());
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
