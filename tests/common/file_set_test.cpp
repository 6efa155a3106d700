// Files replaced together: the commit that puts a whole set in place or
// none of it, and the record with which the next run puts right a run that
// was stopped, before or during its commit.
#include "common/utils/file_set.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <poll.h>
#include <sys/inotify.h>
#endif

#include "common/platform/filesystem.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using Role = Utils::FileSet::Role;

const uint8_t *bytes_of(const std::string &text)
{
    return reinterpret_cast<const uint8_t *>(text.data());
}

// The names of dir but the hidden ones.
std::vector<std::string> visible_in(const TempDir &dir)
{
    std::vector<std::string> visible;
    for (const std::string &name : dir.list()) {
        std::string leaf = name.substr(name.rfind('/') + 1);
        if (leaf.empty() || leaf[0] != '.')
            visible.push_back(name);
    }
    return visible;
}

// A record's bytes: the fields, each ended by a NUL.
std::string record_of(std::initializer_list<const char *> fields)
{
    std::string bytes;
    for (const char *field : fields) {
        bytes += field;
        bytes += '\0';
    }
    return bytes;
}

const char kMagic[] = "gamedata_converter file set 1";
const char kTag[] = "0123456789abcdef";

// A set as the object database makes it: main.xml in dir and the files of
// the folder "main" beside it.
struct SetOnDisk {
    explicit SetOnDisk(const TempDir &folder) : dir(folder) {}

    // Writes main.xml and each of the files named into the set; the bytes
    // are "new " + name.
    void Write(Utils::FileSet &set, const std::vector<std::string> &files) const
    {
        int blobs = set.AddFolder(dir.file("main"), Role::Owned);
        ASSERT_GE(blobs, 0) << std::strerror(errno);
        for (const std::string &name : files)
            ASSERT_TRUE(set.Write(blobs, name, bytes_of("new " + name), 4 + name.size()));
        int main = set.AddFolder(dir.path().string(), Role::Main);
        ASSERT_GE(main, 0);
        ASSERT_TRUE(set.Write(main, "main.xml", bytes_of("new xml"), 7));
    }

    std::string Main() const { return dir.file("main.xml"); }

    const TempDir &dir;
};

TEST(FileSet, NewFilesTakeTheirPlacesTogetherOnCommitOnly)
{
    TempDir dir;
    SetOnDisk disk(dir);
    dir.write("main.xml", "earlier xml");
    dir.write("main/a.bin", "earlier a");
    const std::vector<std::string> earlier = dir.list();
    {
        Utils::FileSet set(disk.Main());
        disk.Write(set, {"a.bin", "b.bin"});
        EXPECT_EQ(dir.read("main.xml"), "earlier xml");
        EXPECT_EQ(dir.read("main/a.bin"), "earlier a");
        EXPECT_FALSE(dir.exists("main/b.bin"));
        EXPECT_FALSE(testing_support::HiddenNames(dir).empty()); // the new files and the record
    }
    // Dropped without Commit: nothing changed, nothing left behind.
    EXPECT_EQ(dir.list(), earlier);
    EXPECT_EQ(dir.read("main.xml"), "earlier xml");
    EXPECT_EQ(dir.read("main/a.bin"), "earlier a");

    Utils::FileSet set(disk.Main());
    disk.Write(set, {"a.bin", "b.bin"});
    std::string failed;
    ASSERT_TRUE(set.Commit(&failed));
    EXPECT_EQ(dir.read("main.xml"), "new xml");
    EXPECT_EQ(dir.read("main/a.bin"), "new a.bin");
    EXPECT_EQ(dir.read("main/b.bin"), "new b.bin");
    EXPECT_EQ(testing_support::HiddenNames(dir), std::vector<std::string>{});
}

TEST(FileSet, OwnedFolderIsMadeWhenMissingAndNeverFollowed)
{
    TempDir dir;
    Utils::FileSet set;
    bool created = false;
    EXPECT_GE(set.AddFolder(dir.file("a/b/blobs"), Role::Owned, &created), 0);
    EXPECT_TRUE(created);
    EXPECT_TRUE(fs::is_directory(dir.path() / "a/b/blobs"));
    EXPECT_GE(set.AddFolder(dir.file("a/b/blobs"), Role::Owned, &created), 0);
    EXPECT_FALSE(created);

    dir.write("file", "x");
    EXPECT_EQ(set.AddFolder(dir.file("file"), Role::Owned), -1);
#ifdef _WIN32
    EXPECT_EQ(errno, ENOENT);
#else
    EXPECT_EQ(errno, ENOTDIR);
#endif
#ifndef _WIN32
    TempDir outside;
    fs::create_symlink(outside.path(), dir.path() / "link");
    EXPECT_EQ(set.AddFolder(dir.file("link"), Role::Owned), -1);
    EXPECT_EQ(errno, ELOOP);
    // The folder of the main file is the user's: taken as the path leads.
    EXPECT_GE(set.AddFolder(dir.file("link"), Role::Main), 0);
    EXPECT_EQ(outside.list(), std::vector<std::string>{});
#endif
}

#ifndef _WIN32
TEST(FileSet, LinksAndSpecialFilesInAnOwnedFolderAreReplacedNeverFollowed)
{
    TempDir dir;
    TempDir outside;
    outside.write("secret", "secret");
    fs::create_directory(dir.path() / "blobs");
    fs::create_symlink(outside.path() / "secret", dir.path() / "blobs/link.bin");
    ASSERT_EQ(mkfifo(dir.file("blobs/pipe.bin").c_str(), 0600), 0); // no reader: a write would wait

    Utils::FileSet set;
    int blobs = set.AddFolder(dir.file("blobs"), Role::Owned);
    ASSERT_GE(blobs, 0);
    ASSERT_TRUE(set.Write(blobs, "link.bin", bytes_of("one"), 3));
    ASSERT_TRUE(set.Write(blobs, "pipe.bin", bytes_of("two"), 3));
    std::string failed;
    ASSERT_TRUE(set.Commit(&failed));
    EXPECT_EQ(dir.read("blobs/link.bin"), "one");
    EXPECT_EQ(dir.read("blobs/pipe.bin"), "two");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "blobs/link.bin")));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.path() / "blobs/pipe.bin")));
    EXPECT_EQ(outside.read("secret"), "secret");

    // Where the main file goes, a link is refused and a pipe that no one
    // reads fails at once.
    fs::create_symlink(outside.path() / "secret", dir.path() / "main.xml");
    ASSERT_EQ(mkfifo(dir.file("pipe.xml").c_str(), 0600), 0);
    Utils::FileSet main_set;
    int main = main_set.AddFolder(dir.path().string(), Role::Main);
    bool in_place = false;
    EXPECT_EQ(main_set.Create(main, "main.xml", &in_place), nullptr);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(main_set.Create(main, "pipe.xml", &in_place), nullptr);
    EXPECT_EQ(errno, ENXIO);
}
#endif

// Whatever entry cannot be put in place, every file already moved goes
// back: the earlier set stays byte for byte, and nothing is left behind.
TEST(FileSet, FailedCommitPutsEveryFileBack)
{
    const std::vector<std::string> files = {"a.bin", "b.bin", "c.bin", "d.bin"};
    for (const std::string blocked : {"a.bin", "c.bin", "d.bin", "main.xml"}) {
        SCOPED_TRACE(blocked);
        TempDir dir;
        SetOnDisk disk(dir);
        dir.write("main.xml", "earlier xml");
        dir.write("main/a.bin", "earlier a");
        dir.write("main/c.bin", "earlier c");
        Utils::FileSet set(disk.Main());
        disk.Write(set, files);
        // A folder full of files takes the place of one target meanwhile.
        std::string target = blocked == "main.xml" ? blocked : "main/" + blocked;
        fs::remove(dir.path() / target);
        dir.write(target + "/keep", "x");
        const std::vector<std::string> before = visible_in(dir);

        std::string failed;
        EXPECT_FALSE(set.Commit(&failed));
        EXPECT_EQ(failed, dir.file(target));
        EXPECT_EQ(visible_in(dir), before);
        if (blocked != "main.xml") {
            EXPECT_EQ(dir.read("main.xml"), "earlier xml");
        }
        if (blocked != "a.bin") {
            EXPECT_EQ(dir.read("main/a.bin"), "earlier a");
        }
        if (blocked != "c.bin") {
            EXPECT_EQ(dir.read("main/c.bin"), "earlier c");
        }
        EXPECT_FALSE(dir.exists("main/b.bin")); // new in the set: gone again
        EXPECT_EQ(testing_support::HiddenNames(dir), std::vector<std::string>{});
    }
}

// A record that this program did not write whole, or that belongs to
// another main file, is never acted on.
TEST(FileSet, RecoverActsOnlyOnARecordOfItsOwn)
{
    TempDir dir;
    dir.write("main.xml", "xml");
    dir.write("main/.a.bin.0123456789abcdef-0.tmp", "someone's");
    const std::string record = Utils::FileSet::RecordPath(dir.file("main.xml"));
    EXPECT_EQ(record, dir.file(".main.xml.commit"));
    // Cut short, garbage, or naming a folder outside: removed, nothing else
    // touched.
    const std::string whole = record_of({kMagic, kTag, "writing", "main.xml", "1", "main"});
    for (const std::string &bytes : {whole.substr(0, whole.size() - 1), std::string("garbage"),
                                     record_of({kMagic, kTag, "writing", "main.xml", "1", ".."}),
                                     record_of({kMagic, kTag, "commit", "main.xml", "1", "", "0", "main.xml",
                                                "/etc/passwd", ".x.0123456789abcdef-1.old"})}) {
        std::ofstream(record, std::ios::binary) << bytes;
        EXPECT_TRUE(Utils::FileSet::Recover(dir.file("main.xml")));
        EXPECT_FALSE(dir.exists(".main.xml.commit"));
        EXPECT_EQ(dir.read("main.xml"), "xml");
        EXPECT_EQ(dir.read("main/.a.bin.0123456789abcdef-0.tmp"), "someone's");
    }
    // Another main file's (a name that begins the same): left alone.
    const std::string other = record_of({kMagic, kTag, "writing", "other.xml", "1", "main"});
    std::ofstream(record, std::ios::binary) << other;
    EXPECT_TRUE(Utils::FileSet::Recover(dir.file("main.xml")));
    EXPECT_EQ(dir.read(".main.xml.commit"), other);
    EXPECT_EQ(dir.read("main/.a.bin.0123456789abcdef-0.tmp"), "someone's");
    // Its own: its hidden files go.
    std::ofstream(record, std::ios::binary) << whole;
    EXPECT_TRUE(Utils::FileSet::Recover(dir.file("main.xml")));
    EXPECT_EQ(dir.list(), (std::vector<std::string>{"main", "main.xml"}));
    // Nothing at all: nothing to do.
    EXPECT_TRUE(Utils::FileSet::Recover(dir.file("none/main.xml")));
}

#ifndef _WIN32
// A run stopped while it writes: the next run removes what it wrote, and
// the earlier set stands.
TEST(FileSet, RecoverRemovesTheNewFilesOfARunStoppedBeforeItsCommit)
{
    TempDir dir;
    SetOnDisk disk(dir);
    dir.write("main.xml", "earlier xml");
    dir.write("main/a.bin", "earlier a");
    const std::vector<std::string> earlier = dir.list();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Utils::FileSet set(disk.Main());
        disk.Write(set, {"a.bin", "b.bin"});
        _exit(0); // as a kill would stop it: nothing cleaned up
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_NE(dir.list(), earlier);
    ASSERT_TRUE(Utils::FileSet::Recover(disk.Main()));
    EXPECT_EQ(dir.list(), earlier);
    EXPECT_EQ(dir.read("main.xml"), "earlier xml");
    EXPECT_EQ(dir.read("main/a.bin"), "earlier a");
}
#endif

#ifdef __linux__
// A run stopped in the middle of its commit: the next run completes it.
// The child is stopped as soon as the folder shows the first, the middle
// or the last of its renames, then killed.
TEST(FileSet, RecoverCompletesACommitStoppedHalfWay)
{
    const int kFiles = 500;
    for (int stop_after : {1, kFiles / 2, kFiles}) {
        SCOPED_TRACE(stop_after);
        TempDir dir;
        SetOnDisk disk(dir);
        std::vector<std::string> files;
        dir.write("main.xml", "earlier xml");
        for (int i = 0; i < kFiles; i++) {
            files.push_back("f" + std::to_string(i) + ".bin");
            dir.write("main/" + files.back(), "earlier");
        }
        int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, dir.file("main").c_str(), IN_MOVED_TO), 0);

        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Utils::FileSet set(disk.Main());
            disk.Write(set, files);
            char go;
            if (read(ready[0], &go, 1) != 1)
                _exit(2);
            std::string failed;
            _exit(set.Commit(&failed) ? 0 : 1);
        }
        close(ready[0]);
        ASSERT_EQ(write(ready[1], "g", 1), 1);
        close(ready[1]);

        // Renames of new files to their names (the hidden ones do not count).
        int moved = 0;
        char events[64 * 1024];
        while (moved < stop_after) {
            pollfd p = {watch, POLLIN, 0};
            ASSERT_EQ(poll(&p, 1, 20000), 1) << "no rename seen";
            ssize_t got = read(watch, events, sizeof(events));
            ASSERT_GT(got, 0);
            for (char *e = events; e < events + got;) {
                const inotify_event *event = reinterpret_cast<const inotify_event *>(e);
                if (event->len && event->name[0] != '.')
                    moved++;
                e += sizeof(inotify_event) + event->len;
            }
        }
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(watch);
        if (stop_after < kFiles) { // stopped half-way, not after its end
            ASSERT_TRUE(dir.exists(".main.xml.commit"));
        }

        ASSERT_TRUE(Utils::FileSet::Recover(disk.Main()));
        EXPECT_EQ(dir.read("main.xml"), "new xml");
        for (const std::string &name : files)
            ASSERT_EQ(dir.read("main/" + name), "new " + name);
        EXPECT_EQ(testing_support::HiddenNames(dir), std::vector<std::string>{});
    }
}
#endif

} // namespace
