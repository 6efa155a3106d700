// The platform's whole-file replacement (a new file beside the target, put in
// its place by a rename), its open that follows no link, and the signals
// that must not end a conversion.
#include "common/platform/filesystem.h"
#include "common/platform/system.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/temp_dir.h"

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

// Writes text into an open replacement and closes it.
void write_and_close(FILE *file, const std::string &text)
{
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    EXPECT_EQ(std::fclose(file), 0);
}

// Makes a symbolic link; false where the system or the user may not.
bool make_link(const fs::path &to, const fs::path &link)
{
    std::error_code ec;
    fs::create_symlink(to, link, ec);
    return !ec;
}

bool running_as_root()
{
#ifdef _WIN32
    return false;
#else
    return geteuid() == 0;
#endif
}

} // namespace

TEST(OpenReplacement, NewFileTakesThePlaceOnlyWhenCommitted)
{
    TempDir dir;
    dir.write("out.txt", "old");
    std::string temp;
    FILE *file = Platform::OpenReplacement(dir.file("out.txt"), false, &temp);
    ASSERT_NE(file, nullptr);
    // Beside the target, named after it so that a leftover tells its origin.
    fs::path temp_path = fs::u8path(temp);
    EXPECT_EQ(temp_path.parent_path(), dir.path());
    std::string name = temp_path.filename().u8string();
    EXPECT_EQ(name.rfind(".out.txt.", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string(".out.txt.0123456789abcdef.tmp").size()) << name;
    write_and_close(file, "new");
    EXPECT_EQ(dir.read("out.txt"), "old");

    ASSERT_EQ(Platform::CommitReplacement(temp, dir.file("out.txt")), 0);
    EXPECT_EQ(dir.read("out.txt"), "new");
    EXPECT_EQ(dir.list(), std::vector<std::string>{"out.txt"});

    // A target that does not exist yet is made the same way, and two
    // replacements of one target are two files.
    std::string first;
    std::string second;
    FILE *a = Platform::OpenReplacement(dir.file("fresh.bin"), false, &first);
    FILE *b = Platform::OpenReplacement(dir.file("fresh.bin"), false, &second);
    EXPECT_NE(first, second);
    write_and_close(a, "a");
    write_and_close(b, "b");
    EXPECT_FALSE(dir.exists("fresh.bin"));
    ASSERT_EQ(Platform::CommitReplacement(first, dir.file("fresh.bin")), 0);
    ASSERT_EQ(Platform::CommitReplacement(second, dir.file("fresh.bin")), 0);
    EXPECT_EQ(dir.read("fresh.bin"), "b");
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"fresh.bin", "out.txt"}));
}

TEST(OpenReplacement, RefusesWhatOpeningTheTargetForWritingRefuses)
{
    TempDir dir;
    fs::create_directory(dir.path() / "folder");
    dir.write("locked.txt", "keep");
    fs::permissions(dir.path() / "locked.txt",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    struct Case {
        const char *name;
        int error;
        bool skip_as_root; // root may write any file
    };
    const Case cases[] = {
#ifdef _WIN32
        {"folder", EACCES, false},
#else
        {"folder", EISDIR, false},
#endif
        {"missing/x.txt", ENOENT, false},
        {"locked.txt", EACCES, true},
    };
    for (const Case &c : cases) {
        if (c.skip_as_root && running_as_root())
            continue;
        std::string temp = "untouched";
        errno = 0;
        EXPECT_EQ(Platform::OpenReplacement(dir.file(c.name), false, &temp), nullptr) << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
        EXPECT_EQ(temp, "") << c.name;
    }
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"folder", "locked.txt"}));
    EXPECT_EQ(dir.read("locked.txt"), "keep");
    fs::permissions(dir.path() / "locked.txt", fs::perms::owner_write, fs::perm_options::add);
}

TEST(OpenReplacement, LinkAtTheTargetIsRefusedOrReplacedButNeverFollowed)
{
    TempDir dir;
    TempDir outside;
    outside.write("secret", "secret");
    if (!make_link(outside.path() / "secret", dir.path() / "link") ||
        !make_link(outside.path() / "gone", dir.path() / "dangling"))
        GTEST_SKIP() << "no symbolic links here";

    for (const char *name : {"link", "dangling"}) {
        std::string temp;
        errno = 0;
        EXPECT_EQ(Platform::OpenReplacement(dir.file(name), false, &temp), nullptr) << name;
#ifdef _WIN32
        EXPECT_EQ(errno, EACCES) << name;
#else
        EXPECT_EQ(errno, ELOOP) << name;
#endif

        // Replaced, for a folder whose entries are all ours to write.
        FILE *file = Platform::OpenReplacement(dir.file(name), true, &temp);
        write_and_close(file, "ours");
        ASSERT_EQ(Platform::CommitReplacement(temp, dir.file(name)), 0) << name;
        EXPECT_FALSE(fs::is_symlink(dir.path() / name)) << name;
        EXPECT_EQ(dir.read(name), "ours");
    }
    EXPECT_EQ(outside.list(), std::vector<std::string>{"secret"});
    EXPECT_EQ(outside.read("secret"), "secret");
}

#ifndef _WIN32
TEST(OpenReplacement, KeepsThePermissionBitsOfTheFileItReplaces)
{
    TempDir dir;
    dir.write("shared.txt", "old");
    ASSERT_EQ(chmod(dir.file("shared.txt").c_str(), 0640), 0);
    std::string temp;
    write_and_close(Platform::OpenReplacement(dir.file("shared.txt"), false, &temp), "new");
    ASSERT_EQ(Platform::CommitReplacement(temp, dir.file("shared.txt")), 0);
    struct stat st;
    ASSERT_EQ(stat(dir.file("shared.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A new file gets what the process's mask leaves of rw for everyone.
    mode_t mask = umask(022);
    umask(mask);
    write_and_close(Platform::OpenReplacement(dir.file("new.txt"), false, &temp), "new");
    ASSERT_EQ(Platform::CommitReplacement(temp, dir.file("new.txt")), 0);
    ASSERT_EQ(stat(dir.file("new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);
}

TEST(OpenReplacement, DeviceOrPipeIsWrittenAsItIs)
{
    std::string temp = "untouched";
    FILE *file = Platform::OpenReplacement("/dev/null", false, &temp);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(temp, "");
    write_and_close(file, "gone");

    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    FILE *reader = std::fopen(dir.file("pipe").c_str(), "rb+"); // a reader, so the writer needs no wait
    ASSERT_NE(reader, nullptr);
    file = Platform::OpenReplacement(dir.file("pipe"), false, &temp);
    EXPECT_EQ(temp, "");
    write_and_close(file, "through");
    char got[8] = {};
    EXPECT_EQ(std::fread(got, 1, 7, reader), 7u);
    EXPECT_EQ(std::string(got), "through");
    std::fclose(reader);
    EXPECT_EQ(dir.list(), std::vector<std::string>{"pipe"});

    // Nobody reads it: refused at once, never waited on.
    EXPECT_EQ(Platform::OpenReplacement(dir.file("pipe"), false, &temp), nullptr);
    EXPECT_EQ(errno, ENXIO);
    EXPECT_EQ(dir.list(), std::vector<std::string>{"pipe"});
}
#endif

TEST(OpenEntryNoFollow, OpensOnlyARegularFileItself)
{
    TempDir dir;
    TempDir outside;
    dir.write("blob.bin", "bytes");
    outside.write("secret", "secret");
    fs::create_directory(dir.path() / "folder");

    FILE *file = Platform::OpenEntryNoFollow(dir.file("blob.bin"), "rb");
    ASSERT_NE(file, nullptr);
    char got[8] = {};
    EXPECT_EQ(std::fread(got, 1, sizeof(got), file), 5u);
    EXPECT_EQ(std::string(got), "bytes");
    std::fclose(file);

    struct Case {
        const char *name;
        int error;
    };
    std::vector<Case> cases = {{"folder", EISDIR}, {"missing.bin", ENOENT}};
    if (make_link(outside.path() / "secret", dir.path() / "link") &&
        make_link(outside.path() / "gone", dir.path() / "dangling")) {
        cases.push_back({"link", ELOOP});
        cases.push_back({"dangling", ELOOP});
    }
#ifndef _WIN32
    // A pipe with no writer: refused at once, never waited on.
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    cases.push_back({"pipe", EINVAL});
#endif
    for (const Case &c : cases) {
        errno = 0;
        EXPECT_EQ(Platform::OpenEntryNoFollow(dir.file(c.name), "rb"), nullptr) << c.name;
        EXPECT_EQ(errno, c.error) << c.name;
    }
}

#ifndef _WIN32
// In a child process, so that the test program keeps its own signals and
// limits: a write to a pipe nobody reads and a write past the file-size
// limit fail with EPIPE and EFBIG instead of ending the process.
TEST(KeepRunningOnRefusedWrites, RefusedWritesFailWithAnError)
{
    TempDir dir;
    std::string path = dir.file("limited.bin");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Platform::KeepRunningOnRefusedWrites();
        int code = 0;
        int fds[2];
        if (pipe(fds) != 0)
            _exit(10);
        close(fds[0]);
        if (write(fds[1], "x", 1) != -1 || errno != EPIPE)
            code |= 1;
        struct rlimit limit = {16, 16};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            _exit(11);
        FILE *file = std::fopen(path.c_str(), "wb");
        if (!file)
            _exit(12);
        char block[64] = {};
        size_t written = std::fwrite(block, 1, sizeof(block), file);
        bool flushed = std::fflush(file) == 0;
        if (written == sizeof(block) && flushed)
            code |= 2;
        if (errno != EFBIG)
            code |= 4;
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif
