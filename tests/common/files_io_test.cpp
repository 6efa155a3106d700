/*
 * Tests Utils file reading, writing, path creation, status queries, copying and basic file
 * operations, plus TextFileWriter and ReadFolderEntry, against files in temporary folders.
 * Expected failure messages are built by open_failure and write_failure from strerror, so they
 * match the platform's wording, and stderr is captured around each call to compare the exact text
 * or to show that nothing was printed. Buffers returned by ReadFile and ReadFileFrom are freed
 * with delete[]. Tests that need /dev/full, sparse files, symbolic links, fifos or file-size
 * limits skip or compile out where these are absent.
 */
#include "common/platform/folder.h"
#include "common/utils/files.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {

// Builds a string with an explicit length, so embedded NUL bytes are kept.
std::string text_of(const uint8_t *data, uint64_t size)
{
    return std::string(reinterpret_cast<const char *>(data), static_cast<size_t>(size));
}

// Points into the string's storage; with a temporary such as bytes_of("ab") it stays valid only
// until the end of the full expression, which covers the write call made in it.
const uint8_t *bytes_of(const std::string &text)
{
    return reinterpret_cast<const uint8_t *>(text.data());
}

// Expected stderr text when ReadFile cannot open a path for reading, with the system's description
// of error.
std::string open_failure(const std::string &path, int error)
{
    return "Cannot open file \"" + path +
           "\" for reading.\nError given by the system: " + std::strerror(error);
}

// Expected stderr text when a write cannot open its target; unlike open_failure it ends with a
// newline.
std::string write_failure(const std::string &path, int error)
{
    return "Cannot open for overwrite/create, the file \"" + path +
           "\"\nError given by the system: " + std::strerror(error) + "\n";
}

TEST(ReadFile, WholeFileAndEmptyFile)
{
    TempDir dir;
    // Six bytes with a NUL, a CR LF pair and a high byte; the length is given because the literal
    // holds a NUL.
    std::string content("a\0b\r\n\xff", 6);
    dir.write("data.bin", content);
    dir.write("empty.bin", "");

    // Preset to 99 so a size left unset would show.
    uint64_t size = 99;
    uint8_t *data = Utils::ReadFile(dir.file("data.bin"), &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(text_of(data, size), content);
    delete[] data;

    testing::internal::CaptureStderr();
    // An empty file yields a non-null buffer of size 0 and no message even with reporting on.
    data = Utils::ReadFile(dir.file("empty.bin"), &size, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    delete[] data;
}

TEST(ReadFile, FailuresReportAndLeaveSizeAlone)
{
    TempDir dir;
    fs::create_directory(dir.path() / "looks_like.mtl");
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {dir.file("missing.bin"), ENOENT},
        {dir.file("looks_like.mtl"), EISDIR}, // a directory is not read as a file
        {"/dev/null", EINVAL},                // neither is a device
    };
    for (const Case &c : cases) {
        // Device cases are skipped where the device does not exist; the missing-file case always
        // runs.
        if (!fs::exists(c.path) && c.error != ENOENT)
            continue;
        // The 1234 sentinel shows a failed read leaves size untouched.
        uint64_t size = 1234;
        testing::internal::CaptureStderr();
        uint8_t *data = Utils::ReadFile(c.path, &size, true);
        // No newline at the end: the caller's next message continues the line.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), open_failure(c.path, c.error));
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 1234u);

        testing::internal::CaptureStderr();
        // With reporting off the same failure is silent.
        EXPECT_EQ(Utils::ReadFile(c.path, &size, false), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST(ReadFileFrom, RegionsInsideAndPastTheEnd)
{
    TempDir dir;
    dir.write("data.bin", "0123456789");
    std::string path = dir.file("data.bin");
    struct Case {
        uint64_t offset, size;
        const char *result; // nullptr: read failure
    } cases[] = {
        {0, 10, "0123456789"},    {3, 4, "3456"},           {10, 0, ""},
        {6, 4, "6789"},           {6, 5, nullptr},          {11, 0, nullptr},
        {1, UINT64_MAX, nullptr}, {UINT64_MAX, 1, nullptr},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        uint8_t *data = Utils::ReadFileFrom(path, c.offset, c.size, true);
        std::string err = testing::internal::GetCapturedStderr();
        if (c.result) {
            ASSERT_NE(data, nullptr) << c.offset << "+" << c.size;
            // ReadFileFrom returns no size, so the requested size is the length to compare.
            EXPECT_EQ(text_of(data, c.size), c.result);
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(data, nullptr) << c.offset << "+" << c.size;
            EXPECT_EQ(err, "Read failure on file \"" + path + "\"\n");
        }
        delete[] data;
    }

    testing::internal::CaptureStderr();
    // ReadFileFrom's open failure ends with a newline and carries no system error text, unlike
    // ReadFile's.
    EXPECT_EQ(Utils::ReadFileFrom(dir.file("nope"), 0, 1, true), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Cannot open file \"" + dir.file("nope") + "\" for reading.\n");
}

TEST(ReadTextFile, BytesUpToFirstNulAsStored)
{
    TempDir dir;
    struct Case {
        std::string content, text;
    } cases[] = {
        {"\xEF\xBB\xBF;\r\na,b\r\n", "\xEF\xBB\xBF;\r\na,b\r\n"},
        {std::string("ab\0cd", 5), "ab"},
        {"", ""},
    };
    for (const Case &c : cases) {
        dir.write("t.txt", c.content);
        // Preset to "old" so each case, the empty one included, shows the text is fully replaced.
        std::string text = "old";
        EXPECT_TRUE(Utils::ReadTextFile(dir.file("t.txt"), text));
        EXPECT_EQ(text, c.text);
    }

    std::string text = "kept";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Utils::ReadTextFile(dir.file("none.txt"), text, true));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Cannot open file \"" + dir.file("none.txt") + "\" for reading.\n");
    EXPECT_EQ(text, "kept");
    // A folder path fails to read and leaves the text as it was.
    EXPECT_FALSE(Utils::ReadTextFile(dir.path().string(), text, false));
    EXPECT_EQ(text, "kept");
}

TEST(WriteFile, WritesWholeFileAndEmptyFile)
{
    TempDir dir;
    std::string content("x\0y\n", 4);
    // Returns the number of bytes written: 4 for the four bytes including the NUL.
    EXPECT_EQ(Utils::WriteFileST(dir.file("a.bin"), bytes_of(content), content.size(), true, false), 4u);
    EXPECT_EQ(dir.read("a.bin"), content);

    // Size 0 creates (or empties) the file and never touches data.
    EXPECT_EQ(Utils::WriteFileST(dir.file("a.bin"), nullptr, 0, true, false), 0u);
    EXPECT_TRUE(dir.exists("a.bin"));
    EXPECT_EQ(dir.read("a.bin"), "");
    EXPECT_TRUE(Utils::WriteFileBool(dir.file("b.bin"), nullptr, 0));
    EXPECT_TRUE(dir.exists("b.bin"));
}

TEST(WriteFile, OpenFailureReportedOnce)
{
    TempDir dir;
    std::string path = dir.file("no/such/dir/x.bin");
    testing::internal::CaptureStderr();
    // Open failure gives UINT64_MAX here and false from WriteFileBool; both report, so the message
    // appears twice.
    EXPECT_EQ(Utils::WriteFileST(path, bytes_of("ab"), 2, true, false), UINT64_MAX);
    EXPECT_FALSE(Utils::WriteFileBool(path, bytes_of("ab"), 2, true, false));
    std::string expected = write_failure(path, ENOENT);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), expected + expected);

    testing::internal::CaptureStderr();
    // The fourth argument false turns the report off.
    EXPECT_FALSE(Utils::WriteFileBool(path, bytes_of("ab"), 2, false, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(WriteFile, ShortWriteAndFailedCloseAreFailures)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // A few bytes stay in the runtime's buffer until the close, which is
    // where the full device refuses them; a big block fails in the write.
    for (size_t size : {size_t(3), size_t(1) << 20}) {
        std::vector<uint8_t> data(size, 'z');
        testing::internal::CaptureStderr();
        EXPECT_FALSE(Utils::WriteFileBool("/dev/full", data.data(), data.size(), true, false)) << size;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), write_failure("/dev/full", ENOSPC)) << size;
        // With reporting off the count still differs from the requested size.
        EXPECT_NE(Utils::WriteFileST("/dev/full", data.data(), data.size(), false, false), size);
    }
}

TEST(WriteFile, BuildPathCreatesMissingDirectories)
{
    TempDir dir;
    // The last argument false means no folders are made, so the write fails on the missing
    // out/blobs.
    EXPECT_FALSE(Utils::WriteFileBool(dir.file("out/blobs/x.bin"), bytes_of("x"), 1, false, false));
    EXPECT_TRUE(Utils::WriteFileBool(dir.file("out/blobs/x.bin"), bytes_of("x"), 1, false, true));
    EXPECT_EQ(dir.read("out/blobs/x.bin"), "x");

    FILE *file = Utils::fopen_create_path(dir.file("deep/er/f.txt"), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(dir.exists("deep/er/f.txt"));

    // Each byte of the UTF-8 path is widened into its own code unit, so a two-byte character
    // becomes two code units and is written back as the UTF-8 of those two units; the real U+00E9
    // that follows is written as its own two-byte sequence.
    std::u16string wide;
    for (char c : dir.file("wide/\xC3\xA9"))
        wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    file = Utils::fopen_create_path(wide + u"/\u00e9.txt", "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(dir.exists("wide/\xC3\x83\xC2\xA9/\xC3\xA9.txt"));
}

TEST(WriteFile, SixteenBitPathsKeepSurrogatePairs)
{
    TempDir dir;
    std::u16string base;
    // Widened byte by byte, as in the test above.
    for (char c : dir.path().string())
        base += static_cast<char16_t>(static_cast<unsigned char>(c));
    // U+1F600 as a surrogate pair, and U+00E9.
    std::u16string path = base + u"/d\u00e9/\U0001F600.bin";
    EXPECT_TRUE(Utils::WriteFileBool(path, bytes_of("hi"), 2, true, true));
    // The surrogate pair comes back as one four-byte UTF-8 sequence, not as two separately encoded
    // halves.
    EXPECT_EQ(dir.read("d\xC3\xA9/\xF0\x9F\x98\x80.bin"), "hi");

    std::u16string missing = base + u"/nope/\U0001F600.bin";
    testing::internal::CaptureStderr();
    EXPECT_EQ(Utils::WriteFileST(missing, bytes_of("hi"), 2, true, false), UINT64_MAX);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              write_failure(dir.file("nope/\xF0\x9F\x98\x80.bin"), ENOENT));
}

TEST(CreatePath, ComponentsCreatedAndPassedOver)
{
    TempDir dir;
    std::string root = dir.path().string(); // absolute: its empty first component is passed over
    // With last_is_dir false the final component is taken as a file name, so only the folders
    // before it are made.
    EXPECT_TRUE(Utils::CreatePath(root + "/out/blobs/x.bin", false));
    EXPECT_TRUE(fs::is_directory(root + "/out/blobs"));
    EXPECT_FALSE(fs::exists(root + "/out/blobs/x.bin"));
    EXPECT_TRUE(Utils::CreatePath(root + "/out/blobs/x.bin", true));
    EXPECT_TRUE(fs::is_directory(root + "/out/blobs/x.bin"));
    // Doubled and trailing separators leave empty components, which are passed over.
    EXPECT_TRUE(Utils::CreatePath(root + "//two//slashes/", false));
    EXPECT_TRUE(fs::is_directory(root + "/two/slashes"));

    // A drive component is never made: with it missing the next one cannot be.
    EXPECT_FALSE(Utils::CreatePath(root + "/C:/data/x.bin", false));
    EXPECT_FALSE(fs::exists(root + "/C:"));
    fs::create_directory(root + "/C:");
    EXPECT_TRUE(Utils::CreatePath(root + "/C:/data/x.bin", false));
    EXPECT_TRUE(fs::is_directory(root + "/C:/data"));

    // Same for an unexpanded variable: a is made, a/%TEMP% passed over.
    EXPECT_FALSE(Utils::CreatePath(root + "/a/%TEMP%/b/f", false));
    EXPECT_TRUE(fs::is_directory(root + "/a"));
    EXPECT_FALSE(fs::exists(root + "/a/%TEMP%"));
    fs::create_directory(root + "/a/%TEMP%");
    EXPECT_TRUE(Utils::CreatePath(root + "/a/%TEMP%/b/f", false));
    EXPECT_TRUE(fs::is_directory(root + "/a/%TEMP%/b"));

    // The last component with last_is_dir is made even with "%" in it.
    EXPECT_TRUE(Utils::CreatePath(root + "/a/%x%", true));
    EXPECT_TRUE(fs::is_directory(root + "/a/%x%"));

    // A plain file in the way.
    dir.write("file", "");
    // A plain file cannot hold the sub folder, so creation fails.
    EXPECT_FALSE(Utils::CreatePath(root + "/file/sub/x", false));

    // An empty 16-bit path succeeds; an empty narrow path with last_is_dir true fails.
    EXPECT_TRUE(Utils::CreatePath(std::u16string(u"") + u"", false));
    EXPECT_FALSE(Utils::CreatePath(std::string(), true));
}

TEST(CreatePath, NoSeparator)
{
    TempDir dir;
    fs::path old = fs::current_path();
    fs::current_path(dir.path());
    // One name with last_is_dir false has no folder part, so nothing is made and the call
    // succeeds.
    EXPECT_TRUE(Utils::CreatePath("plain", false));
    EXPECT_FALSE(fs::exists("plain"));
    // With last_is_dir true the single name itself is made, stored under its UTF-8 name.
    EXPECT_TRUE(Utils::CreatePath(u"\U0001F600", true));
    EXPECT_TRUE(fs::is_directory(fs::u8path("\xF0\x9F\x98\x80")));
    fs::current_path(old);
}

TEST(FileStatus, ExistsSizeAndDates)
{
    TempDir dir;
    dir.write("f.bin", "12345");
    fs::create_directory(dir.path() / "d");
    std::string f = dir.file("f.bin"), d = dir.file("d");
    struct Case {
        std::string path;
        bool file, directory;
    } cases[] = {
        {f, true, false},
        {d, false, true},
        {d + "/", false, true},
        {d + "\\", false, true},
        {dir.file("x"), false, false},
        {"/", false, true},
    };
    // A trailing slash or backslash still names the folder, and the root "/" is a folder but not a
    // file.
    for (const Case &c : cases) {
        EXPECT_EQ(Utils::FileExists(c.path), c.file) << c.path;
        EXPECT_EQ(Utils::DirExists(c.path), c.directory) << c.path;
    }
    EXPECT_EQ(Utils::GetFileSize(f), 5u);
    // A missing path gives UINT64_MAX as its size.
    EXPECT_EQ(Utils::GetFileSize(dir.file("x")), UINT64_MAX);

    int64_t modified = 0, created = 0, accessed = 0;
    EXPECT_TRUE(Utils::GetFileDate(f, &modified, &created, &accessed));
    int64_t now = static_cast<int64_t>(std::time(nullptr));
    // Dates are seconds since the epoch, compared with 120 seconds of leeway.
    EXPECT_NEAR(static_cast<double>(modified), static_cast<double>(now), 120.0);
    EXPECT_NEAR(static_cast<double>(created), static_cast<double>(now), 120.0);
    // Null out-pointers are accepted for any date not wanted.
    EXPECT_TRUE(Utils::GetFileDate(f, nullptr, nullptr, nullptr));
    EXPECT_FALSE(Utils::GetFileDate(dir.file("x"), &modified, nullptr, nullptr));
}

TEST(FileStatus, DatesComeBackInTheirOrder)
{
    // Three times that differ by years: modified set ten years back, accessed
    // twenty, created left at about now. On Windows only the first is
    // checked: the test cannot set the access time there, and wine reports
    // the write time as the creation time.
    TempDir dir;
    dir.write("f.bin", "12345");
    const std::string f = dir.file("f.bin");
    // 31,536,000 seconds; leap days are ignored because both sides use the same value.
    const int64_t year = 365 * 24 * 3600;
    int64_t modified = 0, created = 0, accessed = 0;
    ASSERT_TRUE(Utils::GetFileDate(f, &modified, nullptr, nullptr));
    // Taken before the shift so the later value can be compared exactly.
    const int64_t written = modified;
    // Moves the file's own write time back by exactly ten years, keeping its fraction of a second.
    fs::last_write_time(fs::u8path(f), fs::last_write_time(fs::u8path(f)) - std::chrono::seconds(10 * year));
#ifndef _WIN32
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // The first entry sets the access time twenty years back; UTIME_OMIT in the second keeps the
    // modified time just set.
    const struct timespec times[2] = {{static_cast<time_t>(now - 20 * year), 0}, {0, UTIME_OMIT}};
    ASSERT_EQ(utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
#endif

    ASSERT_TRUE(Utils::GetFileDate(f, &modified, &created, &accessed));
    EXPECT_EQ(modified, written - 10 * year);
#ifndef _WIN32
    EXPECT_NEAR(static_cast<double>(created), static_cast<double>(now), 120.0);
    EXPECT_EQ(accessed, now - 20 * year);
#endif
    // Each date asked for alone matches the value returned when all three were asked for together.
    int64_t only = 0;
    ASSERT_TRUE(Utils::GetFileDate(f, nullptr, nullptr, &only));
    EXPECT_EQ(only, accessed);
    ASSERT_TRUE(Utils::GetFileDate(f, nullptr, &only, nullptr));
    EXPECT_EQ(only, created);
}

TEST(FileStatus, SizesAboveFourGiB)
{
    TempDir dir;
    dir.write("sparse.bin", "");
    std::error_code ec;
    // 5 × 2^30 = 5368709120 bytes, above 2^32, so sizes and offsets must not be held in 32 bits.
    fs::resize_file(dir.path() / "sparse.bin", 5368709120ULL, ec); // sparse: no data written
    if (ec)
        GTEST_SKIP() << "no sparse files here: " << ec.message();
    std::string path = dir.file("sparse.bin");
    EXPECT_EQ(Utils::GetFileSize(path), 5368709120ULL);

    // The last 3 bytes lie in the hole and read as zeros; asking for 4 from there passes the end
    // and fails.
    uint8_t *tail = Utils::ReadFileFrom(path, 5368709120ULL - 3, 3, true);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(text_of(tail, 3), std::string(3, '\0'));
    delete[] tail;
    EXPECT_EQ(Utils::ReadFileFrom(path, 5368709120ULL - 3, 4, false), nullptr);
}

TEST(DoCopyFile, CopiesAcrossChunksAndFailsShort)
{
    TempDir dir;
    // 33 MiB and a bit: three chunks, the last one short. Marks sit at the
    // chunk edges so a misplaced chunk shows.
    const uint64_t size = (33ULL << 20) + 5;
    dir.write("src.bin", "");
    fs::resize_file(dir.path() / "src.bin", size);
    {
        FILE *f = std::fopen(dir.file("src.bin").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        for (uint64_t at :
             {uint64_t(0), (uint64_t(16) << 20) - 1, uint64_t(16) << 20, uint64_t(32) << 20, size - 1}) {
            // The offsets stay below about 33 MiB, so they fit in a long.
            std::fseek(f, static_cast<long>(at), SEEK_SET);
            std::fputc(static_cast<int>('A' + at % 23), f);
        }
        std::fclose(f);
    }
    // The third argument true makes the missing out folder.
    EXPECT_TRUE(Utils::DoCopyFile(dir.file("src.bin"), dir.file("out/copy.bin"), true));
    EXPECT_TRUE(ReadBytes(dir.path() / "src.bin") == ReadBytes(dir.path() / "out/copy.bin"));

    EXPECT_FALSE(Utils::DoCopyFile(dir.file("missing"), dir.file("c2.bin"), true));
    // With false no folder is made, so the copy fails and no is never created.
    EXPECT_FALSE(Utils::DoCopyFile(dir.file("src.bin"), dir.file("no/dir/c3.bin"), false));
    EXPECT_FALSE(dir.exists("no"));

    // The stream form: a short source fails, size 0 succeeds at once.
    dir.write("small.bin", "abc");
    FILE *from = std::fopen(dir.file("small.bin").c_str(), "rb");
    FILE *to = std::fopen(dir.file("small_copy.bin").c_str(), "wb");
    ASSERT_TRUE(from && to);
    // The third argument is a byte count: 0 succeeds, 2 copies "ab", and the second 2 finds only
    // "c" left and fails.
    EXPECT_TRUE(Utils::DoCopyFile(from, to, 0));
    EXPECT_TRUE(Utils::DoCopyFile(from, to, 2));
    EXPECT_FALSE(Utils::DoCopyFile(from, to, 2));
    std::fclose(from);
    std::fclose(to);
    // Only the first two bytes are checked, since the failed copy may have written the "c".
    EXPECT_EQ(dir.read("small_copy.bin").substr(0, 2), "ab");
}

TEST(DoCopyFile, CopyOntoItselfIsRefusedAndKeepsTheFile)
{
    TempDir dir;
    dir.write("self.bin", "precious");
    fs::create_hard_link(dir.path() / "self.bin", dir.path() / "alias.bin");
    // Three names for one file: the same path, a path through "/./", and a hard link made above.
    for (const std::string &to :
         {dir.file("self.bin"), dir.path().string() + "/./self.bin", dir.file("alias.bin")}) {
        EXPECT_FALSE(Utils::DoCopyFile(dir.file("self.bin"), to, false)) << to;
        EXPECT_EQ(dir.read("self.bin"), "precious") << to;
    }
}

TEST(FileOperations, MkdirRemoveRename)
{
    TempDir dir;
    std::string d = dir.file("d");
    EXPECT_TRUE(Utils::Mkdir(d));
    // An existing folder counts as success, while a missing parent makes the call fail.
    EXPECT_TRUE(Utils::Mkdir(d)); // exists already
    EXPECT_FALSE(Utils::Mkdir(dir.file("x/y")));

    EXPECT_FALSE(Utils::RemoveFile(d)); // files only
    EXPECT_TRUE(fs::is_directory(d));
    // Removing a file that does not exist succeeds.
    EXPECT_TRUE(Utils::RemoveFile(dir.file("none")));

    dir.write("d/f", "1");
    // A folder with a file in it is not removed.
    EXPECT_FALSE(Utils::RemoveEmptyDir(d));
    EXPECT_TRUE(Utils::RenameFile(dir.file("d/f"), dir.file("g")));
    // The source was already moved to g, so a second rename fails.
    EXPECT_FALSE(Utils::RenameFile(dir.file("d/f"), dir.file("h")));
    EXPECT_TRUE(Utils::RemoveEmptyDir(d));
    EXPECT_FALSE(fs::exists(d));
    // Removing a folder that is already gone succeeds.
    EXPECT_TRUE(Utils::RemoveEmptyDir(d));
    EXPECT_TRUE(Utils::RemoveFile(dir.file("g")));
    EXPECT_FALSE(dir.exists("g"));
}

// What a link at a path to be written gives: refused, never followed.
#ifdef _WIN32
const int kLinkRefused = EACCES;
const int kIsAFolder = EACCES;
#else
const int kLinkRefused = ELOOP;
const int kIsAFolder = EISDIR;
#endif

// Returns false where symbolic links cannot be made, so tests can skip instead of failing.
bool make_link(const fs::path &to, const fs::path &link)
{
    std::error_code ec;
    fs::create_symlink(to, link, ec);
    return !ec;
}

#ifndef _WIN32
TEST(WriteFile, FailedWriteKeepsTheEarlierFileAndLeavesNothingBehind)
{
    TempDir dir;
    dir.write("out.bin", "earlier");
    std::string path = dir.file("out.bin");
    std::vector<uint8_t> data(4096, 'n');

    // A file-size limit refuses the bytes past it (EFBIG, not the signal).
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit is process-wide, so the old one is saved and put back straight after the two
    // writes.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limit = saved;
    // 1024 bytes allowed against 4096 to write, so the write runs past the limit.
    limit.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    testing::internal::CaptureStderr();
    bool written = Utils::WriteFileBool(path, data.data(), data.size(), true, false);
    uint64_t count = Utils::WriteFileST(path, data.data(), data.size(), true, false);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    EXPECT_NE(count, data.size());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), write_failure(path, EFBIG));
    // The earlier content is intact and the listing holds only out.bin, so the failed write left
    // no other file behind.
    EXPECT_EQ(dir.read("out.bin"), "earlier");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"out.bin"});
}
#endif

TEST(WriteFile, ReplacesTheFileWholeAndRefusesALink)
{
    TempDir dir;
    dir.write("out.bin", "a much longer earlier content");
    // The shorter content fully replaces the longer one, leaving no tail of the old bytes.
    EXPECT_TRUE(Utils::WriteFileBool(dir.file("out.bin"), bytes_of("short"), 5, true, false));
    EXPECT_EQ(dir.read("out.bin"), "short");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"out.bin"});

    TempDir outside;
    outside.write("secret", "secret");
    if (!make_link(outside.path() / "secret", dir.path() / "link.bin"))
        GTEST_SKIP() << "no symbolic links here";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Utils::WriteFileBool(dir.file("link.bin"), bytes_of("x"), 1, true, false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), write_failure(dir.file("link.bin"), kLinkRefused));
    // The link itself remains and the file it points to is unchanged.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.bin"));
    EXPECT_EQ(outside.read("secret"), "secret");
}

TEST(TextFileWriter, PiecesBecomeOneFileWithCrLfOnCommitOnly)
{
    TempDir dir;
    dir.write("out.txt", "earlier");
    // Line ends at the ends of pieces, inside them and back to back; a piece
    // far larger than the writer's buffer; an empty piece.
    std::string big;
    for (int i = 0; i < 100000; i++)
        big += "line " + std::to_string(i) + "\n";
    const std::vector<std::string> pieces = {"<a>\n", "  <b x=\"1\" />", "\n\n", "", "tail\r\n", big, "end"};
    std::string expected;
    {
        Utils::TextFileWriter file;
        ASSERT_TRUE(file.Open(dir.file("out.txt")));
        for (const std::string &piece : pieces) {
            file.Write(piece);
            // Each LF becomes CR LF, including the LF of "tail\r\n", which is expected as CR CR
            // LF.
            for (char c : piece)
                expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        // Until Commit the target still holds its earlier content.
        EXPECT_EQ(dir.read("out.txt"), "earlier");
    }
    // Dropped without Commit: the earlier file stays, nothing else is left.
    EXPECT_EQ(dir.read("out.txt"), "earlier");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"out.txt"});

    Utils::TextFileWriter file;
    ASSERT_TRUE(file.Open(dir.file("out.txt")));
    for (const std::string &piece : pieces)
        file.Write(piece);
    EXPECT_TRUE(file.Commit());
    // EXPECT_TRUE on == avoids printing both strings of more than a megabyte when they differ.
    EXPECT_TRUE(dir.read("out.txt") == expected);
    EXPECT_EQ(dir.list(), std::vector<std::string>{"out.txt"});
}

TEST(TextFileWriter, FailuresKeepTheTarget)
{
    TempDir dir;
    fs::create_directory(dir.path() / "folder");
    Utils::TextFileWriter folder;
    // Opening a folder fails, Commit after a failed Open also returns false, and the folder is
    // left in place.
    EXPECT_FALSE(folder.Open(dir.file("folder")));
    EXPECT_FALSE(folder.Commit());
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
    EXPECT_EQ(dir.list(), std::vector<std::string>{"folder"});

    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // A device is written as it is; the failed write is the writer's failure.
    Utils::TextFileWriter full;
    // Open on a device succeeds; the refused write shows up only as Commit's false return.
    ASSERT_TRUE(full.Open("/dev/full"));
    full.Write(std::string(1 << 20, 'x'));
    EXPECT_FALSE(full.Commit());
}

TEST(ReadFolderEntry, OnlyARegularFileItselfWithinTheLimit)
{
    TempDir dir;
    TempDir outside;
    dir.write("blob.bin", "bytes");
    outside.write("secret", "secret");
    fs::create_directory(dir.path() / "folder");
    bool links = make_link(outside.path() / "secret", dir.path() / "link.bin");
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(dir.path().string(), true));

    uint8_t *data = nullptr;
    uint64_t size = 0;
    // A limit equal to the size, 5 for 5 bytes, is within bounds.
    ASSERT_EQ(Utils::ReadFolderEntry(folder, "blob.bin", 5, &data, &size), Utils::EntryRead::Done);
    EXPECT_EQ(text_of(data, size), "bytes");
    delete[] data;

    testing::internal::CaptureStderr();
    size = 0;
    // A limit of 4 against 5 bytes is refused.
    EXPECT_EQ(Utils::ReadFolderEntry(folder, "blob.bin", 4, &data, &size), Utils::EntryRead::TooLarge);
    EXPECT_EQ(size, 5u); // measured, not read
    EXPECT_EQ(Utils::ReadFolderEntry(folder, "folder", 5, &data, &size), Utils::EntryRead::NotAFile);
    if (links) {
        // A link is refused even with a generous limit, so nothing outside the folder is read.
        EXPECT_EQ(Utils::ReadFolderEntry(folder, "link.bin", 99, &data, &size), Utils::EntryRead::NotAFile);
    }
#ifndef _WIN32
    // A pipe is never opened: reading it would wait for a writer.
    ASSERT_EQ(mkfifo(dir.file("pipe.bin").c_str(), 0600), 0);
    EXPECT_EQ(Utils::ReadFolderEntry(folder, "pipe.bin", 99, &data, &size), Utils::EntryRead::NotAFile);
#endif
    // None of the refusals print anything.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    EXPECT_EQ(Utils::ReadFolderEntry(folder, "none.bin", 5, &data, &size), Utils::EntryRead::Failed);
    // Only a failed open reports, naming the entry by its full path.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), open_failure(dir.file("none.bin"), ENOENT));
}

} // namespace
