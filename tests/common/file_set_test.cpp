// Files replaced together: the commit that puts a whole set in place or
// none of it, and the record with which the next run puts right a run that
// was stopped, before or during its commit.
#include "common/utils/file_set.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sys/syscall.h>
#endif

#include "common/platform/filesystem.h"
#include "common/platform/paths.h"
#include "support/syscall_trace.h"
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

const char kMagic[] = "gamedata_converter file set 2";
const char kTag[] = "0123456789abcdef";

// A set as the object database makes it: main.xml in dir and the files of
// the folder "main" beside it.
struct SetOnDisk {
    explicit SetOnDisk(const TempDir &folder) : dir(folder) {}

    // Writes each of the files named into the set, then main.xml; the bytes
    // are "new " + name.
    void Write(Utils::FileSet &set, const std::vector<std::string> &files) const
    {
        int main = set.MainFolder();
        ASSERT_GE(main, 0) << std::strerror(errno);
        int blobs = set.AddFolder(dir.file("main"), Role::Owned);
        ASSERT_GE(blobs, 0) << std::strerror(errno);
        for (const std::string &name : files)
            ASSERT_TRUE(set.Write(blobs, name, bytes_of("new " + name), 4 + name.size()));
        ASSERT_TRUE(set.Write(main, "main.xml", bytes_of("new xml"), 7));
    }

    std::string Main() const { return dir.file("main.xml"); }
    std::string Blobs() const { return dir.file("main"); }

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
    ASSERT_EQ(set.Commit(&failed), Utils::FileSet::Outcome::Done);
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

    // Every folder before the first file: refused before anything is made.
    {
        Utils::FileSet started;
        int first = started.AddFolder(dir.file("a"), Role::Owned);
        ASSERT_TRUE(started.Write(first, "x.bin", bytes_of("x"), 1));
        EXPECT_EQ(started.AddFolder(dir.file("late"), Role::Owned), -1);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_FALSE(dir.exists("late"));
    }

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
    ASSERT_EQ(set.Commit(&failed), Utils::FileSet::Outcome::Done);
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
        EXPECT_EQ(set.Commit(&failed), Utils::FileSet::Outcome::EarlierStands);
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

// Where short names are made from the long name alone (wine), a file may
// stand under a name that another file has as its short name. The commit
// never keeps it aside to put a new file in place through that name.
TEST(FileSet, CommitRefusesANameThatIsAnotherFilesShortName)
{
    const std::string long_name = "ab_cdefghijklmnop_c.bin";
    const std::string short_name = testing_support::ShortNameOf(long_name);
    if (short_name.empty())
        GTEST_SKIP() << "no short names here";
    TempDir dir;
    SetOnDisk disk(dir);
    dir.write("main.xml", "earlier xml");
    dir.write("main/" + short_name, "earlier short"); // before the file that takes its name
    dir.write("main/" + long_name, "earlier long");
    if (testing_support::ShortName(dir.path() / "main" / long_name) != short_name)
        GTEST_SKIP() << "short names here are never those of other files";
    const std::vector<std::string> before = dir.list();
    Utils::FileSet set(disk.Main());
    disk.Write(set, {short_name});
    std::string failed;
    EXPECT_EQ(set.Commit(&failed), Utils::FileSet::Outcome::EarlierStands);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(failed, dir.file("main/" + short_name));
    EXPECT_EQ(dir.list(), before);
    EXPECT_EQ(dir.read("main.xml"), "earlier xml");
    EXPECT_EQ(dir.read("main/" + short_name), "earlier short");
    EXPECT_EQ(dir.read("main/" + long_name), "earlier long");
}

using Recovery = Utils::FileSet::Recovery;

// A record is outside input: on Windows, an entry that reaches another file
// through its short name (in any letter case) is never put in place, since
// keeping the "earlier file" aside would move that other file away. The
// record is refused before anything moves.
TEST(FileSet, RecoverRefusesAnEntryThatIsAnotherFilesShortName)
{
    const std::string long_name = "ab_cdefghijklmnop_c.bin";
    TempDir dir;
    dir.write("main/" + long_name, "other");
    std::string alias = testing_support::ShortName(dir.path() / "main" / long_name);
    if (alias.empty())
        GTEST_SKIP() << "no short names here";
    for (char &c : alias)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(testing_support::BinNames(alias)) << alias;
    dir.write("main.xml", "earlier xml");
    dir.write("main/." + alias + "." + kTag + "-0.tmp", "planted");
    dir.write(".main.xml." + std::string(kTag) + "-1.tmp", "new xml");
    std::ofstream(Utils::FileSet::RecordPath(dir.file("main.xml")), std::ios::binary) << record_of(
        {kMagic, kTag, "commit", "main.xml", "1", "main", "0", "1", alias.c_str(), "0", "main.xml"});
    const std::vector<std::string> before = dir.list();
    EXPECT_EQ(Utils::FileSet::Recover(dir.file("main.xml"), dir.file("main"), testing_support::BinNames),
              Recovery::Unusable);
    EXPECT_EQ(dir.list(), before);
    EXPECT_EQ(dir.read("main/" + long_name), "other");
    EXPECT_EQ(dir.read("main.xml"), "earlier xml");
}

// A decompile into an empty folder killed as its commit began, whose blob
// files are a long name and the short name that Windows gives it: the
// commit puts the short name in place first, so that the long file is never
// reached through it, and the recovery completes the entries in that order
// too, whatever order the record holds them in. Each keeps its own bytes.
TEST(FileSet, RecoverNeverReachesOneFileThroughAnothersShortName)
{
    const std::string long_name = "ab_cdefghijklmnop_c.bin";
    std::string short_name = testing_support::ShortNameOf(long_name);
    if (short_name.empty())
        GTEST_SKIP() << "no short names here";
    // As the blob naming writes it: the extension in small letters.
    short_name = short_name.substr(0, short_name.size() - 4) + ".bin";
    ASSERT_TRUE(testing_support::BinNames(short_name)) << short_name;
    TempDir dir;
    const std::string tag = kTag;
    dir.write("main/." + long_name + "." + tag + "-0.tmp", "new long");
    dir.write("main/." + short_name + "." + tag + "-1.tmp", "new short");
    dir.write(".main.xml." + tag + "-2.tmp", "new xml");
    std::ofstream(Utils::FileSet::RecordPath(dir.file("main.xml")), std::ios::binary)
        << record_of({kMagic, kTag, "commit", "main.xml", "1", "main", "0", "1", long_name.c_str(), "1",
                      short_name.c_str(), "0", "main.xml"});
    EXPECT_EQ(Utils::FileSet::Recover(dir.file("main.xml"), dir.file("main"), testing_support::BinNames),
              Recovery::Done);
    EXPECT_EQ(dir.list(),
              (std::vector<std::string>{"main", "main.xml", "main/" + short_name, "main/" + long_name}));
    EXPECT_EQ(dir.read("main/" + long_name), "new long");
    EXPECT_EQ(dir.read("main/" + short_name), "new short");
    EXPECT_EQ(dir.read("main.xml"), "new xml");
}

// A set in "set/" of a folder that also holds what no record may reach:
// a file beside the main file, a folder beside the blob folder, and a
// folder outside the set's own.
struct HostileScene {
    HostileScene()
    {
        root.write("outside/victim", "victim");
        root.write("set/main.xml", "earlier xml");
        root.write("set/main/a.bin", "earlier a");
        root.write("set/precious.txt", "precious");
        root.write("set/sibling/keep.bin", "keep");
        // What a stopped commit of the set tagged kTag would have left.
        root.write("set/main/.a.bin." + std::string(kTag) + "-0.tmp", "new a");
        root.write("set/.main.xml." + std::string(kTag) + "-1.tmp", "new xml");
    }

    std::string Main() const { return root.file("set/main.xml"); }
    std::string Blobs() const { return root.file("set/main"); }
    std::string Record() const { return Utils::FileSet::RecordPath(Main()); }
    void WriteRecord(const std::string &bytes) const { std::ofstream(Record(), std::ios::binary) << bytes; }

    TempDir root;
};

// The record of the scene's stopped commit, with the fields given.
std::string commit_record(const std::string &main = "main.xml", const std::string &owned = "main",
                          const std::string &folder = "1", const std::string &target = "a.bin",
                          const std::string &tag = kTag, const std::string &state = "commit")
{
    return record_of({kMagic, tag.c_str(), state.c_str(), main.c_str(), "1", owned.c_str(), "0",
                      folder.c_str(), target.c_str(), "0", main.c_str()});
}

// A record is outside input: one that does not describe this very set, in
// any of its fields, or that no run of this program wrote, is left as it is
// and nothing else changes; the whole record of a stopped commit is
// completed.
TEST(FileSet, RecoverActsOnlyOnARecordOfTheSetItIsGiven)
{
    struct Case {
        const char *name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"another main file", commit_record("precious.txt")},
        {"a main file elsewhere", commit_record("../outside/victim")},
        {"an absolute main file", commit_record("/etc/passwd")},
        {"the folder above as blob folder", commit_record("main.xml", "..")},
        {"the own folder as blob folder", commit_record("main.xml", ".")},
        {"a folder beside the blob folder", commit_record("main.xml", "sibling")},
        {"a path as blob folder", commit_record("main.xml", "main/../sibling")},
        {"an absolute blob folder", commit_record("main.xml", "/tmp")},
        {"a target above", commit_record("main.xml", "main", "1", "../precious.txt")},
        {"a target that is a path", commit_record("main.xml", "main", "1", "sub/a.bin")},
        {"a target with a backslash", commit_record("main.xml", "main", "1", "..\\precious.txt")},
        {"the folder itself as target", commit_record("main.xml", "main", "1", "..")},
        {"an empty target", commit_record("main.xml", "main", "1", "")},
        {"an absolute target", commit_record("main.xml", "main", "1", "/etc/passwd")},
        {"another file of the main folder", commit_record("main.xml", "main", "0", "precious.txt")},
        {"a folder number beyond", commit_record("main.xml", "main", "2")},
        {"a folder number with a sign", commit_record("main.xml", "main", "-1")},
        {"a tag that is a path", commit_record("main.xml", "main", "1", "a.bin", "../../outside/v")},
        {"a tag in capitals", commit_record("main.xml", "main", "1", "a.bin", "0123456789ABCDEF")},
        {"an unknown state", commit_record("main.xml", "main", "1", "a.bin", kTag, "done")},
        {"a commit record cut short", commit_record().substr(0, commit_record().size() - 3)},
        {"bytes after the record", commit_record() + "x"},
        {"an entry without its name", commit_record() + std::string("1\0", 2)},
        {"the record of an older program",
         record_of({"gamedata_converter file set 1", kTag, "commit", "main.xml", "1", "main", "1", "a.bin",
                    ".a.bin.0123456789abcdef-0.tmp", ".a.bin.0123456789abcdef-0.old"})},
        {"garbage", std::string("garbage")},
        // One file named twice: one entry's new file would replace another's.
        {"one target twice", record_of({kMagic, kTag, "commit", "main.xml", "1", "main", "0", "1", "a.bin",
                                        "1", "a.bin", "0", "main.xml"})},
        {"the main file twice", record_of({kMagic, kTag, "commit", "main.xml", "1", "main", "0", "1", "a.bin",
                                           "0", "main.xml", "0", "main.xml"})},
#ifdef _WIN32
        {"a target with a drive", commit_record("main.xml", "main", "1", "C:a.bin")},
        {"a target with a stream", commit_record("main.xml", "main", "1", "a.bin:x")},
        // Where letter case makes no other name, two spellings are one file.
        {"one target twice in other letters", record_of({kMagic, kTag, "commit", "main.xml", "1", "main", "0",
                                                         "1", "a.bin", "1", "A.bin", "0", "main.xml"})},
        {"the main file twice in other letters",
         record_of({kMagic, kTag, "commit", "main.xml", "1", "main", "0", "1", "a.bin", "0", "main.xml", "0",
                    "MAIN.xml"})},
        {"a target beyond the Latin letters twice",
         record_of({kMagic, kTag, "commit", "main.xml", "1", "main", "0", "1", "\xce\xb1_x.bin", "1",
                    "\xce\x91_x.bin", "0", "main.xml"})},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostileScene scene;
        scene.WriteRecord(c.bytes);
        const auto before = testing_support::Snapshot(scene.root.path());
        EXPECT_EQ(Utils::FileSet::Recover(scene.Main(), scene.Blobs(), testing_support::BinNames),
                  Recovery::Unusable);
        EXPECT_EQ(testing_support::Snapshot(scene.root.path()), before);
    }

    // The whole record: the new files take their places, every hidden file
    // of the set goes, and nothing else changes.
    HostileScene scene;
    scene.WriteRecord(commit_record());
    auto expected = testing_support::Snapshot(scene.root.path());
    expected["set/main/a.bin"] = "new a";
    expected["set/main.xml"] = "new xml";
    for (const std::string &hidden : testing_support::HiddenNames(scene.root))
        expected.erase(hidden);
    EXPECT_EQ(Utils::FileSet::Recover(scene.Main(), scene.Blobs(), testing_support::BinNames),
              Recovery::Done);
    EXPECT_EQ(testing_support::Snapshot(scene.root.path()), expected);
}

// The earlier file kept aside is removed only once its name holds a file
// of the set: the new file put in place, or the earlier file itself. Where
// its name holds nothing of the set, the record is none a run of ours
// leaves: it is unusable, and the earlier file stays.
TEST(FileSet, RecoverRemovesAnEarlierFileOnlyOnceItsNameHoldsOne)
{
    const std::string tmp = "set/main/.a.bin." + std::string(kTag) + "-0.tmp";
    const std::string old = "set/main/.a.bin." + std::string(kTag) + "-0.old";
    enum class Thing { Nothing, Folder, Link, Pipe };
    struct Case {
        const char *name;
        Thing at_tmp;   // what stands at the new file's name
        bool at_target; // the earlier file still stands at its name
        Recovery recovery;
    };
    const Case cases[] = {
        {"a folder as the new file, the earlier file only kept aside", Thing::Folder, false,
         Recovery::Unusable},
        {"no new file, the earlier file only kept aside", Thing::Nothing, false, Recovery::Unusable},
#ifndef _WIN32
        {"a link as the new file, the earlier file only kept aside", Thing::Link, false, Recovery::Unusable},
        {"a pipe as the new file, the earlier file only kept aside", Thing::Pipe, false, Recovery::Unusable},
        {"a link as the new file, the earlier file at its name too", Thing::Link, true, Recovery::Done},
#endif
        {"a folder as the new file, the earlier file at its name too", Thing::Folder, true, Recovery::Done},
        {"no new file, the earlier file at its name too", Thing::Nothing, true, Recovery::Done},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostileScene scene;
        scene.WriteRecord(commit_record());
        fs::remove(scene.root.path() / tmp);
        if (!c.at_target)
            fs::remove(scene.root.path() / "set/main/a.bin");
        scene.root.write(old, "earlier a");
        const fs::path at_tmp = scene.root.path() / tmp;
        if (c.at_tmp == Thing::Folder)
            fs::create_directory(at_tmp);
#ifndef _WIN32
        if (c.at_tmp == Thing::Link) {
            fs::create_symlink(scene.root.path() / "outside/victim", at_tmp);
        } else if (c.at_tmp == Thing::Pipe) {
            ASSERT_EQ(mkfifo(at_tmp.c_str(), 0600), 0);
        }
#endif
        auto expected = testing_support::Snapshot(scene.root.path());
        if (c.recovery == Recovery::Done) {
            // The earlier file stands at its name; the rest of the set is
            // completed, and every hidden file of it goes but a folder.
            expected["set/main.xml"] = "new xml";
            for (auto it = expected.begin(); it != expected.end();) {
                const bool hidden = it->first[it->first.rfind('/') + 1] == '.';
                it = hidden && it->second != "folder" ? expected.erase(it) : std::next(it);
            }
        }
        EXPECT_EQ(Utils::FileSet::Recover(scene.Main(), scene.Blobs(), testing_support::BinNames),
                  c.recovery);
        EXPECT_EQ(testing_support::Snapshot(scene.root.path()), expected);
        EXPECT_EQ(scene.root.read(c.at_target ? "set/main/a.bin" : old), "earlier a");
    }
}

// A run's own record, for a main file named in other letters than the run
// that wrote it used: on Windows, which takes both for one name, it is the
// set's own and is completed; elsewhere it belongs to another file and is
// left alone.
TEST(FileSet, RecoverTakesTheMainFileInTheLettersOfTheSystem)
{
    HostileScene scene;
    scene.WriteRecord(commit_record());
    auto expected = testing_support::Snapshot(scene.root.path());
#ifdef _WIN32
    expected["set/main/a.bin"] = "new a";
    expected["set/main.xml"] = "new xml";
    for (const std::string &hidden : testing_support::HiddenNames(scene.root))
        expected.erase(hidden);
#endif
    EXPECT_EQ(Utils::FileSet::Recover(scene.root.file("set/MAIN.XML"), scene.root.file("set/MAIN"),
                                      testing_support::BinNames),
              Recovery::Done);
    EXPECT_EQ(testing_support::Snapshot(scene.root.path()), expected);
}

#ifndef _WIN32
// Links planted where the record's names lead: never followed, and what
// they lead to stays as it was.
TEST(FileSet, RecoverFollowsNoLinkAtTheNamesOfTheRecord)
{
    const std::string tmp = ".a.bin." + std::string(kTag) + "-0.tmp";
    const std::string old = ".a.bin." + std::string(kTag) + "-0.old";
    struct Case {
        const char *name;
        std::string link; // in set/
        Recovery recovery;
    };
    const std::vector<Case> cases = {
        {"a link as the new file", "main/" + tmp, Recovery::Done},
        {"a link as the earlier file kept aside", "main/" + old, Recovery::Done},
        {"a link as the target", "main/a.bin", Recovery::Done},
        {"a link as the blob folder", "main", Recovery::Unreachable},
        {"a link as the record", ".main.xml.commit", Recovery::Unusable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostileScene scene;
        scene.WriteRecord(commit_record());
        fs::path link = scene.root.path() / "set" / c.link;
        fs::remove_all(link);
        fs::create_symlink(
            c.link == "main" ? scene.root.path() / "outside" : scene.root.path() / "outside/victim", link);
        EXPECT_EQ(Utils::FileSet::Recover(scene.Main(), scene.Blobs(), testing_support::BinNames),
                  c.recovery);
        EXPECT_EQ(scene.root.read("outside/victim"), "victim");
        EXPECT_EQ(testing_support::Snapshot(scene.root.path() / "outside"),
                  (std::map<std::string, std::string>{{"victim", "victim"}}));
        EXPECT_EQ(scene.root.read("set/precious.txt"), "precious");
        EXPECT_EQ(scene.root.read("set/sibling/keep.bin"), "keep");
    }
}
#endif

// A record is read only as far as the files of its folders can justify: a
// huge one (here sparse) is refused at once and left as it is.
TEST(FileSet, RecoverRefusesARecordLargerThanItsFoldersJustify)
{
    HostileScene scene;
    scene.WriteRecord(commit_record());
    fs::resize_file(scene.Record(), uint64_t(1) << 30);
    const auto before = testing_support::Snapshot(scene.root.path() / "outside");
    EXPECT_EQ(Utils::FileSet::Recover(scene.Main(), scene.Blobs(), testing_support::BinNames),
              Recovery::Unusable);
    EXPECT_EQ(fs::file_size(scene.Record()), uint64_t(1) << 30);
    EXPECT_EQ(scene.root.read("set/main/a.bin"), "earlier a");
    EXPECT_EQ(testing_support::Snapshot(scene.root.path() / "outside"), before);
}

// A first record cut short as it was written (nothing else was made yet)
// is removed; so is one this run's set of records left whole in the state
// of writing, with the hidden files of its tag.
TEST(FileSet, RecoverRemovesAFirstRecordCutShortAndAStoppedRunsFiles)
{
    const std::string whole = record_of({kMagic, kTag, "writing", "main.xml", "1", "main", "0"});
    for (size_t size : {size_t(0), size_t(5), whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(size);
        HostileScene scene;
        scene.WriteRecord(whole.substr(0, size));
        auto expected = testing_support::Snapshot(scene.root.path());
        expected.erase("set/.main.xml.commit");
        EXPECT_EQ(Utils::FileSet::Recover(scene.Main(), scene.Blobs(), testing_support::BinNames),
                  Recovery::Done);
        EXPECT_EQ(testing_support::Snapshot(scene.root.path()), expected);
    }
    HostileScene scene;
    scene.WriteRecord(whole);
    auto expected = testing_support::Snapshot(scene.root.path());
    for (const std::string &hidden : testing_support::HiddenNames(scene.root))
        expected.erase(hidden);
    EXPECT_EQ(Utils::FileSet::Recover(scene.Main(), scene.Blobs(), testing_support::BinNames),
              Recovery::Done);
    EXPECT_EQ(testing_support::Snapshot(scene.root.path()), expected);
    // Nothing at all: nothing to do.
    EXPECT_EQ(Utils::FileSet::Recover(scene.root.file("none/main.xml"), "", testing_support::BinNames),
              Recovery::Done);
}

// Beside the XML file other files live, and other sets with their hidden
// files, even under the same tag: recovery removes there only the hidden
// names of the main file itself (its new file, its earlier file and the
// record's replacement), and in the blob folder those of the record's tag.
TEST(FileSet, RecoverRemovesOnlyTheSetsOwnHiddenFiles)
{
    const std::string tag = kTag;
    HostileScene scene;
    scene.WriteRecord(record_of({kMagic, kTag, "writing", "main.xml", "1", "main", "0"}));
    const std::vector<std::string> others = {
        "set/.notes.txt." + tag + "-0.tmp", "set/.other.xml." + tag + "-5.tmp",
        "set/.other.xml." + tag + "-5.old", "set/.main.xml2." + tag + "-1.tmp",
        "set/main/.a.bin.fedcba9876543210-0.tmp"};
    const std::vector<std::string> own = {"set/.main.xml." + tag + "-1.old",
                                          "set/.main.xml." + tag + "-record.tmp",
                                          "set/main/.b.bin." + tag + "-3.old"};
    for (const std::string &name : others)
        scene.root.write(name, "not of this set");
    for (const std::string &name : own)
        scene.root.write(name, "of this set");
    auto expected = testing_support::Snapshot(scene.root.path());
    for (const std::string &name : own)
        expected.erase(name);
    expected.erase("set/main/.a.bin." + tag + "-0.tmp");
    expected.erase("set/.main.xml." + tag + "-1.tmp");
    expected.erase("set/.main.xml.commit");
    EXPECT_EQ(Utils::FileSet::Recover(scene.Main(), scene.Blobs(), testing_support::BinNames),
              Recovery::Done);
    EXPECT_EQ(testing_support::Snapshot(scene.root.path()), expected);
}

// Every main file has a record of its own, and every spelling the system
// takes as one main file's name (on Windows, any letter case) the same,
// also where the name is cut in the record's.
TEST(FileSet, EveryMainFileHasARecordOfItsOwn)
{
    const std::string prefix(130, 'n');
    const std::string upper(130, 'N');
    EXPECT_EQ(Utils::FileSet::RecordPath("dir/db.xml"), "dir/.db.xml.commit");
    EXPECT_EQ(Utils::FileSet::SetFilePath("db.xml", "lock"), ".db.xml.lock");
    EXPECT_NE(Utils::FileSet::RecordPath(prefix + "a.xml"), Utils::FileSet::RecordPath(prefix + "b.xml"));
    EXPECT_LE(Utils::FileSet::RecordPath(prefix + "a.xml").size(), 200u);
    const std::string record = Utils::FileSet::RecordPath(prefix + "a.xml");
    const std::string other_letters = Utils::FileSet::RecordPath(upper + "A.XML");
#ifdef _WIN32
    EXPECT_TRUE(Platform::SameEntryName(record, other_letters)) << record << " " << other_letters;
#else
    EXPECT_NE(record, other_letters);
#endif
}

#ifndef _WIN32
// A run stopped while it writes: the next run removes what it wrote, the
// blob folder it made when empty again, and the earlier set stands.
TEST(FileSet, RecoverRemovesTheNewFilesOfARunStoppedBeforeItsCommit)
{
    for (bool earlier : {true, false}) {
        SCOPED_TRACE(earlier ? "over an earlier set" : "a first set");
        TempDir dir;
        SetOnDisk disk(dir);
        if (earlier) {
            dir.write("main.xml", "earlier xml");
            dir.write("main/a.bin", "earlier a");
        }
        const std::vector<std::string> before = dir.list();
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Utils::FileSet set(disk.Main());
            disk.Write(set, {"a.bin", "b.bin"});
            _exit(0); // as a kill would stop it: nothing cleaned up
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_NE(dir.list(), before);
        ASSERT_EQ(Utils::FileSet::Recover(disk.Main(), disk.Blobs(), testing_support::BinNames),
                  Recovery::Done);
        EXPECT_EQ(dir.list(), before);
        if (earlier) {
            EXPECT_EQ(dir.read("main.xml"), "earlier xml");
            EXPECT_EQ(dir.read("main/a.bin"), "earlier a");
        }
    }
}
#endif

#ifdef __linux__
// The name a call of the rename family gives its file; "" for any other
// call.
std::string renamed_to(const testing_support::SyscallEntry &call)
{
    int destination = -1;
#ifdef SYS_rename
    if (call.Number() == SYS_rename)
        destination = 1;
#endif
    if (call.Number() == SYS_renameat || call.Number() == SYS_renameat2)
        destination = 3;
    if (destination < 0)
        return "";
    std::string path = call.StringArgument(destination);
    return path.substr(path.rfind('/') + 1);
}

// A run stopped in the middle of its commit: the next run completes it.
// The child is killed just before it puts the second, the middle or (never
// reached: the commit ends first) one more than the last of its files in
// place, so that exactly the first, the first half or all of them are in
// place then.
TEST(FileSet, RecoverCompletesACommitStoppedHalfWay)
{
    const int kFiles = 100;
    const int kTotal = kFiles + 1; // and main.xml, put in place last
    for (int in_place : {1, kTotal / 2, kTotal}) {
        SCOPED_TRACE(in_place);
        TempDir dir;
        SetOnDisk disk(dir);
        std::vector<std::string> files;
        dir.write("main.xml", "earlier xml");
        for (int i = 0; i < kFiles; i++) {
            files.push_back("f" + std::to_string(i) + ".bin");
            dir.write("main/" + files.back(), "earlier");
        }

        // Only the renames to visible names put a file in place; the others
        // keep earlier files aside or replace the record.
        auto puts_in_place = [](const testing_support::SyscallEntry &call) {
            std::string name = renamed_to(call);
            return !name.empty() && name[0] != '.';
        };
        testing_support::TraceResult traced = testing_support::KillAtSyscall(
            [&disk, &files] {
                Utils::FileSet set(disk.Main());
                disk.Write(set, files);
                std::string failed;
                return set.Commit(&failed) == Utils::FileSet::Outcome::Done ? 0 : 1;
            },
            puts_in_place, in_place + 1);
        if (traced.end == testing_support::TraceResult::End::Untraced)
            GTEST_SKIP() << "cannot trace a child here: " << traced.reason;

        int new_files = dir.read("main.xml") == "new xml";
        for (const std::string &name : files)
            new_files += dir.read("main/" + name) == "new " + name;
        EXPECT_EQ(new_files, in_place);
        if (in_place < kTotal) {
            ASSERT_EQ(traced.end, testing_support::TraceResult::End::Killed);
            ASSERT_TRUE(dir.exists(".main.xml.commit"));
        } else {
            ASSERT_EQ(traced.end, testing_support::TraceResult::End::Ended);
            EXPECT_EQ(traced.exit_code, 0);
            EXPECT_FALSE(dir.exists(".main.xml.commit"));
        }

        ASSERT_EQ(Utils::FileSet::Recover(disk.Main(), disk.Blobs(), testing_support::BinNames),
                  Utils::FileSet::Recovery::Done);
        EXPECT_EQ(dir.read("main.xml"), "new xml");
        for (const std::string &name : files)
            ASSERT_EQ(dir.read("main/" + name), "new " + name);
        EXPECT_EQ(testing_support::HiddenNames(dir), std::vector<std::string>{});
    }
}
#endif

} // namespace
