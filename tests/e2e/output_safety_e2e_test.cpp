// Outputs that cannot be written whole: a file-size limit, a full file
// system, permissions and a link where the output belongs. Whatever stops a
// conversion, the earlier output stays byte for byte and nothing is left
// beside it. And standard output that takes nothing does not stop one.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Driven from a POSIX host, also for the Windows programs; the Windows build
// of the tests compiles none of this.
#ifndef _WIN32
#include <sys/mount.h>
#include <unistd.h>

#include "converters/name_hash.h"
#include "e2e/cli_runner.h"
#include "support/bytes.h"
#include "support/sample_files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::U32s;

const char kEarlier[] = "the earlier output, to be kept\r\n";

// Hashes that no pass resolves are not needed: the first write fails, so
// the full pass never starts. Any count of them gives an output of about
// 17 bytes per entry.
const uint32_t kEntries = 400;

uint32_t hash_of(uint32_t i)
{
    return 0x0BAD0000u + i * 7919u;
}

// A material table of kEntries materials, one id each.
std::string mtl_binary()
{
    std::vector<uint32_t> words = {kEntries, 2, 0, 0};
    for (uint32_t i = 0; i < kEntries; i++)
        words.insert(words.end(), {hash_of(i), 1, 1});
    return U32s(words);
}

// Its text form with three ids per material: about 8 KB in binary.
std::string mtl_text()
{
    std::string text = ";\r\n; Material name,matpalid[0],matpalid[1],matpalid[2],...\r\n;\r\n";
    for (uint32_t i = 0; i < kEntries; i++) {
        char line[48];
        std::snprintf(line, sizeof(line), "HASH_0x%x,1,2,3\r\n", hash_of(i));
        text += line;
    }
    return text;
}

std::string ktid_binary()
{
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < kEntries; i++)
        words.insert(words.end(), {i, hash_of(i)});
    return U32s(words);
}

std::string oid_binary()
{
    std::vector<uint32_t> words = {0x12345678};
    for (uint32_t i = 0; i < kEntries; i++)
        words.insert(words.end(), {i, hash_of(i), 0});
    return U32s(words);
}

// The names of the entries of folder (links not followed), sorted.
std::vector<std::string> names_in(const fs::path &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// The message of an output that the system refused, with its reason.
std::string refused(const std::string &path, const std::string &reason)
{
    return "Cannot open for overwrite/create, the file \"" + path +
           "\"\nError given by the system: " + reason + "\n";
}

struct Conversion {
    const char *input;
    std::string bytes;
    const char *output;
    std::string err; // with "%s" for the system's reason where it is shown
};

std::string with_reason(const std::string &err, const std::string &reason)
{
    size_t at = err.find("%s");
    return at == std::string::npos ? err : err.substr(0, at) + reason + err.substr(at + 2);
}

std::vector<Conversion> conversions()
{
    return {
        {"a.mtl", mtl_binary(), "a.mtl.txt", "Save of mtl to TEXT file failed.\n"},
        {"a.mtl.txt", mtl_text(), "a.mtl", refused("a.mtl", "%s") + "Save of mtl to BINARY file failed.\n"},
        {"a.ktid", ktid_binary(), "a.ktid.txt", "Save of ktid to TEXT file failed.\n"},
        {"a.oid", oid_binary(), "a.oid.txt", "Save of oid to TEXT file failed.\n"},
    };
}

// Lays out the input and the earlier output in dir.
void lay_out(const TempDir &dir, const Conversion &c)
{
    dir.write(c.input, c.bytes);
    dir.write(c.output, std::string(kEarlier));
}

void expect_kept(const TempDir &dir, const Conversion &c, const e2e::RunResult &run,
                 const std::string &reason)
{
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, e2e::kPrompt);
    EXPECT_EQ(run.err, with_reason(c.err, reason));
    EXPECT_EQ(dir.read(c.output), kEarlier);
    EXPECT_EQ(names_in(dir.path()), sorted({c.input, c.output}));
}

// A small file system of its own, mounted for one test; where mounting is
// not allowed (no root, a container without the right), none.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string &path) : path_(path)
    {
        mounted_ = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k") == 0;
        if (!mounted_)
            error_ = std::strerror(errno);
    }
    ~SmallFileSystem()
    {
        if (mounted_)
            umount2(path_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string &error() const { return error_; }

    // Takes every byte left.
    void Fill() const
    {
        std::ofstream filler(path_ + "/filler", std::ios::binary);
        std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
    }

private:
    std::string path_;
    bool mounted_ = false;
    std::string error_;
};

} // namespace

TEST(OutputSafety, FileSizeLimitKeepsTheEarlierOutput)
{
    if (e2e::WindowsPrograms())
        GTEST_SKIP() << "a file-size limit is a POSIX notion";
    e2e::RunOptions options;
    options.file_size_limit = 4096; // every output here is larger, every message smaller
    for (const Conversion &c : conversions()) {
        SCOPED_TRACE(c.input);
        TempDir dir;
        lay_out(dir, c);
        e2e::RunResult run = e2e::Run(e2e::Converter(), {c.input}, dir.path().string(), options);
        expect_kept(dir, c, run, "File too large");
    }
}

TEST(OutputSafety, FullFileSystemKeepsTheEarlierOutput)
{
    TempDir outer;
    std::string root = outer.file("small");
    fs::create_directory(root);
    SmallFileSystem small(root);
    if (!small.mounted())
        GTEST_SKIP() << "no file system of our own can be mounted here: " << small.error();
    for (const Conversion &c : conversions()) {
        SCOPED_TRACE(c.input);
        fs::path folder = fs::path(root) / c.input;
        fs::create_directory(folder);
        std::ofstream(folder / c.input, std::ios::binary) << c.bytes;
        std::ofstream(folder / c.output, std::ios::binary) << kEarlier;
    }
    small.Fill();
    for (const Conversion &c : conversions()) {
        SCOPED_TRACE(c.input);
        std::string folder = root + "/" + c.input;
        e2e::RunResult run = e2e::Run(e2e::Converter(), {c.input}, folder);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.out, e2e::kPrompt);
        EXPECT_EQ(run.err, with_reason(c.err, "No space left on device"));
        EXPECT_EQ(testing_support::ReadBytes(fs::path(folder) / c.output), kEarlier);
        EXPECT_EQ(names_in(folder), sorted({c.input, c.output}));
    }
}

TEST(OutputSafety, PermissionsAreHonouredAndTheEarlierOutputKept)
{
    if (e2e::WindowsPrograms())
        GTEST_SKIP() << "POSIX permissions";
    const Conversion binary = conversions()[1];
    const fs::perms open_folder = fs::perms::all;
    const fs::perms closed_folder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec;
    const fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms writable =
        read_only | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    struct Case {
        const char *name;
        fs::perms folder;
        bool earlier; // an earlier output exists
        fs::perms output;
    };
    // As the user nobody when the tests run as root; for anyone else the
    // same rules hold for their own files.
    const Case cases[] = {
        {"read-only output in a writable folder", open_folder, true, read_only},
        {"writable output in a folder that takes no new file", closed_folder, true, writable},
        {"no output yet in a folder that takes no new file", closed_folder, false, writable},
    };
    e2e::RunOptions options;
    options.unprivileged = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write(binary.input, binary.bytes);
        if (c.earlier) {
            dir.write(binary.output, std::string(kEarlier));
            fs::permissions(dir.file(binary.output), c.output);
        }
        fs::permissions(dir.path(), c.folder);
        e2e::RunResult run = e2e::Run(e2e::Converter(), {binary.input}, dir.path().string(), options);
        fs::permissions(dir.path(), open_folder);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.out, e2e::kPrompt);
        EXPECT_EQ(run.err, with_reason(binary.err, "Permission denied"));
        if (c.earlier) {
            EXPECT_EQ(dir.read(binary.output), kEarlier);
            EXPECT_EQ(fs::status(dir.file(binary.output)).permissions(), c.output);
            EXPECT_EQ(names_in(dir.path()), sorted({binary.input, binary.output}));
        } else {
            EXPECT_EQ(dir.list(), std::vector<std::string>{binary.input});
        }
    }
}

TEST(OutputSafety, OutputThatIsALinkIsRefusedAndNotFollowed)
{
    if (e2e::WindowsPrograms())
        GTEST_SKIP() << "wine shows a Unix link as the file it leads to";
    const Conversion binary = conversions()[1];
    TempDir dir;
    TempDir outside;
    outside.write("target", std::string(kEarlier));
    dir.write(binary.input, binary.bytes);
    fs::create_symlink(outside.path() / "target", dir.path() / binary.output);
    e2e::RunResult run = e2e::Run(e2e::Converter(), {binary.input}, dir.path().string());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, e2e::kPrompt);
    EXPECT_EQ(run.err, with_reason(binary.err, std::strerror(ELOOP)));
    EXPECT_TRUE(fs::is_symlink(dir.path() / binary.output));
    EXPECT_EQ(outside.read("target"), kEarlier);
    EXPECT_EQ(names_in(dir.path()), sorted({binary.input, binary.output}));
}

// The XML file and its blob files are one output: a decompile stopped by
// the file-size limit after the blob files are written leaves every earlier
// file as it was, and nothing in the way of the next run.
TEST(OutputSafety, FileSizeLimitKeepsTheEarlierXmlAndBlobFiles)
{
    if (e2e::WindowsPrograms())
        GTEST_SKIP() << "a file-size limit is a POSIX notion";
    using namespace testing_support::sample_db;
    TempDir reference;
    reference.write("master.bin", MasterBin());
    reference.write("db.kidsobjdb", Database());
    ASSERT_EQ(e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, reference.path().string()).err, "");
    const std::string xml = reference.read("db.kidsobjdb.xml");
    const std::string blob = reference.read(kBlobFile);
    ASSERT_GT(xml.size(), blob.size() + 400); // room for a limit between them and the messages

    TempDir dir;
    dir.write("master.bin", MasterBin());
    dir.write("db.kidsobjdb", Database());
    dir.write(kBlobFile, std::string("earlier blob"));
    dir.write("db.kidsobjdb.xml", std::string("earlier xml"));
    e2e::RunOptions options;
    options.file_size_limit = xml.size() - 1;
    const std::vector<std::string> before = dir.list();

    e2e::RunResult run = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string(), options);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, std::string("Map loaded with 7 values.\n3 objects read.\n") + e2e::kPrompt);
    EXPECT_EQ(run.err, "Cannot create/write file \"db.kidsobjdb.xml\"\nDecompilation failed.\n");
    EXPECT_EQ(dir.read(kBlobFile), "earlier blob");
    EXPECT_EQ(dir.read("db.kidsobjdb.xml"), "earlier xml");
    EXPECT_EQ(dir.list(), before);

    run = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(dir.read("db.kidsobjdb.xml"), xml);
    EXPECT_EQ(dir.read(kBlobFile), blob);
}

TEST(OutputSafety, StandardOutputThatTakesNothingDoesNotStopTheConversion)
{
    // The full pass finds the name, after the announcement that a reader
    // who has gone can no longer take.
    const std::string name = "MPR_Muscle_Character_SRDFACE150_mole_BLEND";
    const std::string binary = testing_support::MtlBytes({{name_hash(name), {}}});
    const std::string text = ";\r\n; Material name,matpalid[0],matpalid[1],matpalid[2],...\r\n;\r\n" + name +
                             "\r\n\r\n###\r\n\r\n;\r\n; cloth id in g1m,cloth id in XSI,cloth type(0:Cloth,"
                             "1:Ponytail)\r\n;\r\n";
    using Output = e2e::RunOptions::Output;
    struct Case {
        const char *name;
        Output output;
    };
    const Case cases[] = {
        {"a pipe whose reader is gone", Output::BrokenPipe},
        {"closed", Output::Closed},
        {"a full device", Output::Full},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // wine gives a program started without standard input and output a
        // console of its own, which ends it at its first console write.
        if (c.output == Output::Closed && e2e::WindowsPrograms())
            continue;
        TempDir dir;
        dir.write("abc.mtl", binary);
        e2e::RunOptions options;
        options.output = c.output;
        e2e::RunResult run = e2e::Run(e2e::Converter(), {"abc.mtl"}, dir.path().string(), options);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(dir.read("abc.mtl.txt"), text);
        EXPECT_EQ(dir.list(), (std::vector<std::string>{"abc.mtl", "abc.mtl.txt"}));
    }
}

#endif // _WIN32
