// An XML file and its blob folder are one document: a decompile stopped at
// any moment, or one whose blob file another program holds, never leaves
// the earlier set mixed with the new one, nor hidden files behind; and
// while one run converts a set, another run of the same set is refused.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// Driven from a POSIX host, also for the Windows programs; the Windows build
// of the tests compiles none of this.
#ifndef _WIN32
#include <csignal>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/platform/entry_lock.h"
#include "common/utils/file_set.h"
#include "e2e/blob_set_support.h"
#include "e2e/cli_runner.h"
#include "support/sample_files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// The program started in cwd on args, as the shell of e2e::Run starts it
// (standard input closed), but without waiting for it.
pid_t start(const std::string &program, const std::vector<std::string> &args, const std::string &cwd)
{
    std::string command = "cd '" + cwd + "' && exec " + e2e::ShellWords(program);
    for (const std::string &arg : args)
        command += " '" + arg + "'";
    command += " <&- >/dev/null 2>&1";
    pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return child;
}

// The helper program beside the Windows converter that holds a file open
// (tests/windows/hold_open.cpp), until it goes; exclusive shares nothing.
class HeldOpen {
public:
    HeldOpen(const std::string &file, bool exclusive)
    {
        const std::string converter = e2e::Converter();
        const std::string helper =
            converter.substr(0, converter.find_last_of('\\') + 1) + "gc_test_hold_open.exe";
        std::vector<std::string> args = {e2e::WindowsPath(file), e2e::WindowsPath(signals_.file("ready")),
                                         e2e::WindowsPath(signals_.file("stop"))};
        if (exclusive)
            args.push_back("exclusive");
        helper_ = start(helper, args, signals_.path().string());
        for (int i = 0; i < 600 && !signals_.exists("ready"); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~HeldOpen()
    {
        signals_.write("stop", "");
        int status = 0;
        waitpid(helper_, &status, 0);
    }
    bool Held() const { return signals_.exists("ready"); }

private:
    TempDir signals_; // the helper's ready and stop files
    pid_t helper_ = -1;
};

// Holds the lock lock_name in dir (of a set, or of a blob folder) as
// another run of the program under test would, until it goes: the same
// lock from here for the Linux programs, the lock file held open without
// sharing by the helper for the Windows ones.
class OtherRun {
public:
    OtherRun(const TempDir &dir, const std::string &lock_name) : dir_(dir), lock_name_(lock_name)
    {
        if (e2e::WindowsPrograms()) {
            dir.write(lock_name_, "");
            held_open_.reset(new HeldOpen(dir.file(lock_name_), true));
        } else if (folder_.Open(dir.path().string(), true)) {
            lock_.TryAcquire(folder_, lock_name_);
        }
    }
    ~OtherRun()
    {
        if (held_open_) {
            held_open_.reset();
            fs::remove(dir_.path() / lock_name_);
        }
    }
    bool Held() const { return held_open_ ? held_open_->Held() : lock_.Held(); }

private:
    const TempDir &dir_;
    std::string lock_name_;
    std::unique_ptr<HeldOpen> held_open_;
    Platform::Folder folder_;
    Platform::EntryLock lock_;
};

// The moments of a decompile over an earlier set at which it is killed:
// what the folders show just then, and what the next run must find.
enum class Moment {
    Writing,    // new files are being written: the earlier set stands
    Committing, // new files are being put in place: the new set is completed
    Done,       // the commit is over: the new set stands
};

struct KillPoint {
    const char *name;
    bool in_blob_folder; // the event is in the blob folder, else beside the XML file
    uint32_t mask;       // inotify's event
    bool (*of)(const std::string &name);
    int count; // the kill follows this event of its kind
    Moment moment;
    // What follows the event is short (printing the XML file): the kill may
    // land in the commit that comes next, and the record then says which.
    bool narrow = false;
};

bool is_visible(const std::string &name)
{
    return name[0] != '.';
}

// A new file of the set, under its hidden name (not the record's own).
bool is_new_file(const std::string &name)
{
    return name[0] == '.' && name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0 &&
           name.find("-record.tmp") == std::string::npos;
}

bool is_record(const std::string &name)
{
    return name == ".db.kidsobjdb.xml.commit";
}

// Starts a decompile in dir and kills it right after the point's event;
// false when the run ended before the event came.
bool kill_at(const TempDir &dir, const KillPoint &point)
{
    int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0)
        return false;
    const std::string folder = point.in_blob_folder ? dir.file("db") : dir.path().string();
    inotify_add_watch(watch, folder.c_str(), point.mask);
    pid_t child = start(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string());
    int seen = 0;
    bool ended = false;
    char events[64 * 1024];
    while (seen < point.count && !ended) {
        pollfd p = {watch, POLLIN, 0};
        poll(&p, 1, 100);
        ssize_t got = read(watch, events, sizeof(events));
        for (char *e = events; got > 0 && e < events + got && seen < point.count;) {
            const inotify_event *event = reinterpret_cast<const inotify_event *>(e);
            if (event->len && point.of(event->name))
                seen++;
            e += sizeof(inotify_event) + event->len;
        }
        int status = 0;
        ended = seen < point.count && waitpid(child, &status, WNOHANG) == child;
    }
    if (!ended) {
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
    }
    close(watch);
    return !ended;
}

} // namespace

// Decompiles killed before, during and after the commit of the new set (as
// the folders show: the first new blob file, the new XML file, the first
// and a middle blob file put in place, the record removed): the kill lands
// at the moment meant (after the short printing of the XML file, before
// the commit or in it), and the next run, a decompile or a compile, finds
// the whole earlier set or the whole new one, as the record of that moment
// says, and leaves no hidden file.
TEST(BlobSet, KilledDecompileLeavesTheEarlierSetOrTheNewOne)
{
    // Fewer under wine, where each start of a program costs about a second.
    const int kBlobs = e2e::WindowsPrograms() ? 500 : 1500;
    const std::string earlier = e2e::BlobsDatabase(kBlobs, 'o');
    const std::string newer = e2e::BlobsDatabase(kBlobs, 'n');
    TempDir reference;
    reference.write("db.kidsobjdb", earlier);
    ASSERT_EQ(e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, reference.path().string()).exit_code, 0);
    fs::remove(reference.path() / "db.kidsobjdb");

    const KillPoint points[] = {
        {"first new blob file", true, IN_CREATE, is_new_file, 1, Moment::Writing},
        {"new XML file", false, IN_CREATE, is_new_file, 1, Moment::Writing, true},
        {"first blob file put in place", true, IN_MOVED_TO, is_visible, 1, Moment::Committing},
        {"middle blob file put in place", true, IN_MOVED_TO, is_visible, kBlobs / 2, Moment::Committing},
        {"record removed", false, IN_DELETE, is_record, 1, Moment::Done},
    };
    for (const KillPoint &point : points) {
        for (bool rerun : {false, true}) {
            SCOPED_TRACE(std::string("killed at the ") + point.name + (rerun ? ", then decompiled" : ""));
            TempDir dir;
            e2e::CopyFolder(reference, dir);
            dir.write("db.kidsobjdb", newer);
            ASSERT_TRUE(kill_at(dir, point)) << "the run ended first";
            const std::string state = e2e::RecordState(dir);
            const Moment landed = state == "writing"  ? Moment::Writing
                                  : state == "commit" ? Moment::Committing
                                                      : Moment::Done;
            EXPECT_TRUE(state == "writing" || state == "commit" || state == "") << state;
            if (point.narrow) {
                EXPECT_NE(landed, Moment::Done);
            } else {
                EXPECT_EQ(landed, point.moment) << "the record says \"" << state << "\"";
            }

            if (rerun) {
                e2e::RunResult again = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string());
                EXPECT_EQ(again.out, e2e::kDecompiled + std::string(e2e::kPrompt)) << again.err;
            }
            e2e::RunResult run = e2e::Run(e2e::Converter(), {"db.kidsobjdb.xml"}, dir.path().string());
            EXPECT_EQ(run.out, e2e::kCompiled + std::string(e2e::kPrompt));
            EXPECT_EQ(run.err, "");
            const bool earlier_stands = landed == Moment::Writing && !rerun;
            EXPECT_TRUE(dir.read("db.kidsobjdb") == (earlier_stands ? earlier : newer))
                << (earlier_stands ? "not the earlier set" : "not the new set");
            EXPECT_EQ(testing_support::HiddenNames(dir), std::vector<std::string>{});
        }
    }
}

// A blob file that another program holds open without letting it be
// deleted (an editor on Windows) cannot be replaced: the decompile fails
// and every file of the set stays as it was.
TEST(BlobSet, BlobFileHeldOpenLeavesTheWholeEarlierSet)
{
    if (!e2e::WindowsPrograms())
        GTEST_SKIP() << "POSIX lets a file be replaced while it is open";
    const int kBlobs = 30;
    TempDir dir;
    dir.write("db.kidsobjdb", e2e::BlobsDatabase(kBlobs, 'o'));
    ASSERT_EQ(e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string()).exit_code, 0);
    const std::vector<std::string> names = dir.list();
    std::vector<std::string> earlier;
    for (const std::string &name : names)
        earlier.push_back(fs::is_directory(dir.path() / name) ? "" : dir.read(name));
    dir.write("db.kidsobjdb", e2e::BlobsDatabase(kBlobs, 'n'));

    const std::string held = "db/0x00000abc_0x0000100c.bin"; // the 13th of 30
    e2e::RunResult run;
    {
        HeldOpen holder(dir.file(held), false);
        ASSERT_TRUE(holder.Held()) << "the helper did not start";
        run = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string());
    }

    EXPECT_EQ(run.err, e2e::kNoNamesFile + std::string("Cannot open for overwrite/create, the file \"./") +
                           held +
                           "\"\nError given by the system: Permission denied\nDecompilation failed.\n");
    ASSERT_EQ(dir.list(), names);
    for (size_t i = 0; i < names.size(); i++) {
        if (!earlier[i].empty() && names[i] != "db.kidsobjdb") {
            EXPECT_EQ(dir.read(names[i]), earlier[i]) << names[i];
        }
    }
}

// A commit ends in one of three ways, and says which: done; failed with the
// earlier set standing; failed half-way with the earlier files not all put
// back, which the next conversion completes.
TEST(BlobSet, FailedCommitSaysWhetherTheEarlierSetStands)
{
    if (!e2e::CanInject())
        GTEST_SKIP() << "needs strace, a POSIX program and no sanitizer";
    const int kBlobs = 150;
    {
        SCOPED_TRACE("one rename fails: all goes back");
        e2e::EarlierSet set(kBlobs);
        e2e::RunResult run = e2e::RunFailing(set.dir.path().string(),
                                             "rename,renameat,renameat2:error=EIO:when=60", {"db.kidsobjdb"});
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_NE(run.err.find("Error given by the system: Input/output error\nDecompilation failed.\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find(e2e::kHalfWay), std::string::npos);
        EXPECT_TRUE(set.Unchanged());
        EXPECT_EQ(testing_support::HiddenNames(set.dir), std::vector<std::string>{});
        EXPECT_EQ(set.Compiled(), "earlier");
    }
    {
        SCOPED_TRACE("every rename fails from the 60th on: stuck half-way");
        e2e::EarlierSet set(kBlobs);
        e2e::RunResult run = e2e::RunFailing(
            set.dir.path().string(), "rename,renameat,renameat2:error=EIO:when=60+", {"db.kidsobjdb"});
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_NE(run.err.find(std::string("Error given by the system: Input/output error\n") +
                               e2e::kHalfWay + "Decompilation failed.\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(set.Compiled(), "new");
        EXPECT_EQ(testing_support::HiddenNames(set.dir), std::vector<std::string>{});
    }
}

// Earlier files kept aside that cannot be removed once the new set is in
// place are left with the record, and the next conversion removes them.
TEST(BlobSet, EarlierFilesThatCannotBeRemovedGoWithTheNextConversion)
{
    if (!e2e::CanInject())
        GTEST_SKIP() << "needs strace, a POSIX program and no sanitizer";
    e2e::EarlierSet set(40);
    e2e::RunResult run =
        e2e::RunFailing(set.dir.path().string(), "unlink,unlinkat:error=EIO", {"db.kidsobjdb"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "1 objects read.\nFile successfully decompiled.\n" + std::string(e2e::kPrompt));

    // Each earlier file, the XML file and every blob file, is kept aside as
    // ".NAME.TAG-N.old" beside its place, with its bytes: one tag for the
    // set, one number for each file.
    const std::vector<std::string> hidden = testing_support::HiddenNames(set.dir);
    std::vector<std::string> kept;
    std::string tag;
    std::vector<std::string> numbers;
    for (const auto &[name, bytes] : set.files) {
        SCOPED_TRACE(name);
        const size_t leaf = name.rfind('/') + 1;
        const std::string start = name.substr(0, leaf) + "." + name.substr(leaf) + ".";
        std::vector<std::string> found;
        for (const std::string &candidate : hidden) {
            if (candidate.compare(0, start.size(), start) == 0 && candidate.size() > start.size() + 21 &&
                candidate.compare(candidate.size() - 4, 4, ".old") == 0 &&
                candidate.find('/', leaf) == std::string::npos)
                found.push_back(candidate);
        }
        ASSERT_EQ(found.size(), 1u) << "kept aside as " << testing::PrintToString(found);
        const std::string mark = found[0].substr(start.size(), found[0].size() - start.size() - 4);
        ASSERT_EQ(mark[16], '-') << found[0];
        if (tag.empty())
            tag = mark.substr(0, 16);
        EXPECT_EQ(mark.substr(0, 16), tag) << found[0];
        EXPECT_EQ(mark.substr(17).find_first_not_of("0123456789"), std::string::npos) << found[0];
        numbers.push_back(mark.substr(17));
        EXPECT_TRUE(set.dir.read(found[0]) == bytes) << found[0] << " does not hold the earlier file";
        kept.push_back(found[0]);
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(std::unique(numbers.begin(), numbers.end()), numbers.end()) << "two files of one number";
    EXPECT_TRUE(set.dir.exists(".db.kidsobjdb.xml.commit"));

    EXPECT_EQ(set.Compiled(), "new");
    for (const std::string &name : kept)
        EXPECT_FALSE(set.dir.exists(name)) << name;
    EXPECT_EQ(testing_support::HiddenNames(set.dir), std::vector<std::string>{});
}

// The reason given for a failed write is the write's own.
TEST(BlobSet, FullDiskIsReportedAsSuch)
{
    if (!e2e::CanInject())
        GTEST_SKIP() << "needs strace, a POSIX program and no sanitizer";
    e2e::EarlierSet set(20);
    // With the names file there, the first writes are the record's and the
    // blob files'.
    set.dir.write("master.bin", testing_support::NamesFile({}));
    e2e::RunResult run =
        e2e::RunFailing(set.dir.path().string(), "write:error=ENOSPC:when=4", {"db.kidsobjdb"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.err.find("Error given by the system: No space left on device\n"), std::string::npos)
        << run.err;
    fs::remove(set.dir.path() / "master.bin");
    EXPECT_TRUE(set.Unchanged());
    EXPECT_EQ(testing_support::HiddenNames(set.dir), std::vector<std::string>{});
}

// A record this program cannot act on stops every conversion of its set,
// which names it and says what removing it gives up; so does a record whose
// blob folder cannot be entered (a link, or a file), which says so. Nothing
// else changes.
TEST(BlobSet, UnusableRecordIsNamedAndLeftAlone)
{
    const std::string unusable = "The hidden file \".db.kidsobjdb.xml.commit\" does not hold a record this "
                                 "program can act on; it was left as it is. Removing it lets the set be "
                                 "converted again and gives up whatever stopped conversion it may record, "
                                 "whose hidden files then stay.\n";
    const std::string unreachable =
        "An earlier conversion of \"db.kidsobjdb.xml\" was stopped before it was complete, and its blob "
        "directory \"./db\" is missing, a link or no folder: nothing was changed. The next conversion "
        "completes it once the directory is back; removing \".db.kidsobjdb.xml.commit\" gives it up "
        "instead.\n";
    // The record of a stopped first decompile of db.kidsobjdb.xml, its blob
    // folder made by it.
    std::string writing;
    for (const char *field :
         {"gamedata_converter file set 2", "0123456789abcdef", "writing", "db.kidsobjdb.xml", "1", "db", "1"})
        writing += field + std::string(1, '\0');
    struct Case {
        const char *name;
        std::string record;
        bool blob_folder_is_a_file;
        std::string message;
    };
    const Case cases[] = {
        {"not a record", "not a record", false, unusable},
        {"a blob folder that is a file", writing, true, unreachable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        e2e::EarlierSet set(3);
        set.dir.write(".db.kidsobjdb.xml.commit", c.record);
        if (c.blob_folder_is_a_file) {
            fs::rename(set.dir.path() / "db", set.dir.path() / "db.aside");
            set.dir.write("db", "a file");
        }
        const std::map<std::string, std::string> before = testing_support::Snapshot(set.dir.path());
        e2e::RunResult decompile = e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, set.dir.path().string());
        EXPECT_EQ(decompile.err, e2e::kNoNamesFile + c.message + "Decompilation failed.\n");
        e2e::RunResult compile = e2e::Run(e2e::Converter(), {"db.kidsobjdb.xml"}, set.dir.path().string());
        EXPECT_EQ(compile.err, c.message + "Compilation failed.\n");
        EXPECT_EQ(testing_support::Snapshot(set.dir.path()), before);
        fs::remove(set.dir.path() / ".db.kidsobjdb.xml.commit");
        if (c.blob_folder_is_a_file) {
            fs::remove(set.dir.path() / "db");
            fs::rename(set.dir.path() / "db.aside", set.dir.path() / "db");
        }
        set.dir.write("db.kidsobjdb", set.earlier);
        EXPECT_TRUE(set.Unchanged());
    }
}

// While another run holds a set, or the blob folder of the set (as a run of
// an XML file whose suffix differs only in letter case does: it uses the
// same folder), a decompile and a compile of it are each refused at once
// and change no file; a set of another name and blob folder converts as
// ever meanwhile.
TEST(BlobSet, SetHeldByAnotherRunIsRefused)
{
    const std::string earlier = e2e::BlobsDatabase(20, 'o');
    const std::string other = e2e::BlobsDatabase(20, 'x');
    const std::string set_refusal = "The file \"db.kidsobjdb.xml\" is being converted by another run.\n";
    const std::string folder_refusal = "The blob directory \"./db\" is being used by another run.\n";
    struct Input {
        const char *name;
        std::string out;
        std::string err; // before the refusal
        const char *failure;
    };
    const Input decompile = {"db.kidsobjdb", "1 objects read.\n", e2e::kNoNamesFile,
                             "Decompilation failed.\n"};
    const Input compile = {"db.kidsobjdb.xml", "", "", "Compilation failed.\n"};
    struct Holder {
        const char *lock;
        std::string refusal;
        std::vector<Input> inputs;
    };
    std::vector<Holder> holders = {{e2e::kLockName, set_refusal, {decompile, compile}},
                                   {e2e::kFolderLockName, folder_refusal, {decompile, compile}}};
    if (!e2e::WindowsPrograms()) {
        // Where names keep their letter case, the XML files of either suffix
        // case are two files; a run of either is refused alike.
        holders.back().inputs.push_back(
            {"db.KIDSOBJDB", "1 objects read.\n", e2e::kNoNamesFile, "Decompilation failed.\n"});
        holders.back().inputs.push_back({"db.KIDSOBJDB.xml", "", "", "Compilation failed.\n"});
    }
    for (const Holder &h : holders) {
        SCOPED_TRACE(std::string("held: ") + h.lock);
        TempDir dir;
        dir.write("db.kidsobjdb", earlier);
        ASSERT_EQ(e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, dir.path().string()).exit_code, 0);
        dir.write("db.kidsobjdb", e2e::BlobsDatabase(20, 'n'));
        dir.write("db2.kidsobjdb", other);
        if (!e2e::WindowsPrograms()) {
            dir.write("db.KIDSOBJDB", e2e::BlobsDatabase(20, 'n'));
            fs::copy_file(dir.path() / "db.kidsobjdb.xml", dir.path() / "db.KIDSOBJDB.xml");
        }

        OtherRun holder(dir, h.lock);
        ASSERT_TRUE(holder.Held());
        const std::map<std::string, std::string> before = testing_support::Snapshot(dir.path());
        for (const Input &input : h.inputs) {
            SCOPED_TRACE(input.name);
            e2e::RunResult run = e2e::Run(e2e::Converter(), {input.name}, dir.path().string());
            EXPECT_EQ(run.exit_code, 0);
            EXPECT_EQ(run.out, input.out + e2e::kPrompt);
            EXPECT_EQ(run.err, input.err + h.refusal + input.failure);
            EXPECT_EQ(testing_support::Snapshot(dir.path()), before);
        }

        e2e::RunResult run = e2e::Run(e2e::Converter(), {"db2.kidsobjdb"}, dir.path().string());
        EXPECT_EQ(run.out, e2e::kDecompiled + std::string(e2e::kPrompt));
        fs::remove(dir.path() / "db2.kidsobjdb");
        run = e2e::Run(e2e::Converter(), {"db2.kidsobjdb.xml"}, dir.path().string());
        EXPECT_EQ(run.out, e2e::kCompiled + std::string(e2e::kPrompt));
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(dir.read("db2.kidsobjdb"), other);
    }
}

namespace {

// What a watch of a set's folders saw while runs went.
struct SetEvents {
    bool record_seen = false;  // the decompile's record came into being
    bool visible_read = false; // a visible file of the set was read
    // The visible files of the set read while the decompile's record
    // existed, in the order of their closing.
    std::vector<std::string> read_in_record;
    std::string error; // events lost ("IN_Q_OVERFLOW") or unreadable
};

// How many of names there are, and the first, for a failure's message.
std::string count_and_first(const std::vector<std::string> &names)
{
    return std::to_string(names.size()) + (names.empty() ? "" : ", the first " + names.front());
}

// Reads the inotify events of dir and of its blob folder db (which exists)
// from a thread of its own while runs go, so that no event is lost: the
// life of the decompile's record (made or renamed into place, then removed
// or renamed away; named after the XML file it writes, decompiled_xml) and
// the reads of the visible files of the set that is compiled (the XML
// file db.kidsobjdb.xml and the visible files in db): read (IN_ACCESS)
// through a file opened for reading only (closed with IN_CLOSE_NOWRITE).
// That tells the compile's reads from what a decompile does to the files it
// replaces: the Windows programs open each one for writing, to see that it
// may be written (which wine shows as a read too), and again to move it
// aside. Events of the two folders come through one queue, in the order
// they happened.
class SetWatch {
public:
    SetWatch(const TempDir &dir, const std::string &decompiled_xml)
        : record_name_(Utils::FileSet::RecordPath(decompiled_xml))
    {
        inotify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (inotify_ < 0 || pipe(stop_) != 0) {
            events_.error = "no inotify";
            return;
        }
        const uint32_t mask = IN_ACCESS | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_CREATE | IN_MOVED_TO |
                              IN_MOVED_FROM | IN_DELETE;
        folder_watch_ = inotify_add_watch(inotify_, dir.path().c_str(), mask);
        blob_watch_ = inotify_add_watch(inotify_, dir.file("db").c_str(), mask);
        if (folder_watch_ < 0 || blob_watch_ < 0) {
            events_.error = "no watch";
            return;
        }
        reader_ = std::thread([this] { Read(); });
    }
    ~SetWatch()
    {
        Stop();
        if (inotify_ >= 0)
            close(inotify_);
        if (stop_[0] >= 0) {
            close(stop_[0]);
            close(stop_[1]);
        }
    }

    // Once the runs have ended: every event they caused, read.
    const SetEvents &Stop()
    {
        if (reader_.joinable()) {
            EXPECT_EQ(write(stop_[1], "s", 1), 1);
            reader_.join();
        }
        return events_;
    }

private:
    void Read()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            pollfd polled[2] = {{inotify_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            if (poll(polled, 2, -1) < 0)
                continue;
            ssize_t got = read(inotify_, buffer, sizeof(buffer));
            if (got < 0 && errno != EAGAIN) {
                events_.error = std::strerror(errno);
                return;
            }
            // The queue is drained before a stop is taken.
            if (got <= 0 && (polled[1].revents & POLLIN))
                return;
            for (char *next = buffer; got > 0 && next < buffer + got;) {
                const inotify_event *event = reinterpret_cast<const inotify_event *>(next);
                Take(*event);
                next += sizeof(inotify_event) + event->len;
            }
        }
    }

    void Take(const inotify_event &event)
    {
        if (event.mask & IN_Q_OVERFLOW)
            events_.error = "IN_Q_OVERFLOW";
        if (event.len == 0 || (event.mask & IN_ISDIR))
            return;
        const std::string name = event.name;
        const bool in_blobs = event.wd == blob_watch_;
        if (!in_blobs && name == record_name_) {
            if (event.mask & (IN_CREATE | IN_MOVED_TO))
                record_ = events_.record_seen = true;
            if (event.mask & (IN_DELETE | IN_MOVED_FROM))
                record_ = false;
        }
        const bool of_set = in_blobs ? name[0] != '.' : name == "db.kidsobjdb.xml";
        if (!of_set)
            return;
        const std::string path = in_blobs ? "db/" + name : name;
        if (event.mask & IN_ACCESS)
            read_[path] = read_[path] || record_;
        if (event.mask & IN_CLOSE_NOWRITE) {
            auto read = read_.find(path);
            if (read != read_.end()) {
                events_.visible_read = true;
                if (read->second || record_)
                    events_.read_in_record.push_back(path);
            }
        }
        if (event.mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MOVED_FROM | IN_DELETE))
            read_.erase(path);
    }

    const std::string record_name_;
    int inotify_ = -1;
    int stop_[2] = {-1, -1};
    int folder_watch_ = -1;
    int blob_watch_ = -1;
    bool record_ = false; // the decompile's record exists
    // The visible files of the set read since they were opened, each with
    // whether a read fell in the record's life.
    std::map<std::string, bool> read_;
    SetEvents events_;
    std::thread reader_;
};

} // namespace

// A compile and a decompile of one set started together: the one that
// comes second is refused, and the compiled database is the whole earlier
// set or the whole new one, never a mix of the two. The runs never overlap:
// no file of the set is read while the decompile replaces the set (while
// its record exists), which neither run does alone. The same holds for two
// sets that share the blob folder, XML files whose suffixes differ only in
// letter case: the compile of one and the decompile into the other (two
// files where names keep their case) are kept apart by the folder's lock.
TEST(BlobSet, CompileAndDecompileOfOneSetAtOnce)
{
    // Big enough that each run holds the set far longer than the two take
    // to start apart; fewer under wine, where a start costs about a second.
    const int kBlobs = e2e::WindowsPrograms() ? 500 : 1500;
    const std::string earlier = e2e::BlobsDatabase(kBlobs, 'o');
    const std::string newer = e2e::BlobsDatabase(kBlobs, 'n');
    TempDir reference;
    reference.write("db.kidsobjdb", earlier);
    ASSERT_EQ(e2e::Run(e2e::Converter(), {"db.kidsobjdb"}, reference.path().string()).exit_code, 0);
    reference.write("db.kidsobjdb", newer);

    // The compile is always of db.kidsobjdb.xml, with the blob folder db.
    struct Pair {
        const char *decompiled; // the input of the decompile
        std::string refusal;    // of the run that comes second
    };
    std::vector<Pair> pairs = {
        {"db.kidsobjdb", "The file \"db.kidsobjdb.xml\" is being converted by another run.\n"}};
    if (!e2e::WindowsPrograms())
        pairs.push_back({"db.KIDSOBJDB", "The blob directory \"./db\" is being used by another run.\n"});
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(std::string("the decompile of ") + pair.decompiled);
        const std::string decompiled_xml = pair.decompiled + std::string(".xml");
        {
            SCOPED_TRACE("each run alone");
            TempDir dir;
            e2e::CopyFolder(reference, dir);
            dir.write(pair.decompiled, newer);
            SetWatch decompile_watch(dir, decompiled_xml);
            EXPECT_EQ(e2e::Run(e2e::Converter(), {pair.decompiled}, dir.path().string()).out,
                      e2e::kDecompiled + std::string(e2e::kPrompt));
            const SetEvents &decompile = decompile_watch.Stop();
            ASSERT_EQ(decompile.error, "");
            EXPECT_TRUE(decompile.record_seen);
            EXPECT_TRUE(decompile.read_in_record.empty()) << count_and_first(decompile.read_in_record);
            SetWatch compile_watch(dir, decompiled_xml);
            EXPECT_EQ(e2e::Run(e2e::Converter(), {"db.kidsobjdb.xml"}, dir.path().string()).out,
                      e2e::kCompiled + std::string(e2e::kPrompt));
            const SetEvents &compile = compile_watch.Stop();
            ASSERT_EQ(compile.error, "");
            EXPECT_TRUE(compile.visible_read);
            EXPECT_FALSE(compile.record_seen);
        }

        const int kRounds = e2e::WindowsPrograms() ? 3 : 6;
        for (int round = 0; round < kRounds; round++) {
            SCOPED_TRACE("round " + std::to_string(round));
            TempDir dir;
            e2e::CopyFolder(reference, dir);
            dir.write(pair.decompiled, newer);
            auto run = [&dir](const char *input) {
                return std::async(std::launch::async, [&dir, input] {
                    return e2e::Run(e2e::Converter(), {input}, dir.path().string());
                });
            };
            SetWatch watch(dir, decompiled_xml);
            std::future<e2e::RunResult> compile = run("db.kidsobjdb.xml");
            std::future<e2e::RunResult> decompile = run(pair.decompiled);
            const e2e::RunResult compiled = compile.get();
            const e2e::RunResult decompiled = decompile.get();
            const SetEvents &seen = watch.Stop();
            ASSERT_EQ(seen.error, "");
            EXPECT_TRUE(seen.read_in_record.empty())
                << "files of the set read while the decompile replaced it: "
                << count_and_first(seen.read_in_record);

            const bool compile_ok = compiled.out == e2e::kCompiled + std::string(e2e::kPrompt);
            const bool decompile_ok = decompiled.out == e2e::kDecompiled + std::string(e2e::kPrompt);
            EXPECT_TRUE(compile_ok || decompile_ok) << "compile:\n"
                                                    << compiled.err << "decompile:\n"
                                                    << decompiled.err;
            if (compile_ok && !decompile_ok) {
                EXPECT_EQ(compiled.err, "");
                EXPECT_EQ(decompiled.err, e2e::kNoNamesFile + pair.refusal + "Decompilation failed.\n");
            } else if (decompile_ok && !compile_ok) {
                EXPECT_EQ(compiled.err, pair.refusal + "Compilation failed.\n");
                EXPECT_EQ(decompiled.err, e2e::kNoNamesFile);
            }
            // The winner's outcome: the earlier set compiled, or the new
            // database decompiled into the blob folder (and an XML file
            // that differs from the earlier one in no byte); both, when one
            // run ended before the other began, each whole.
            const std::string compiled_bytes = dir.read("db.kidsobjdb");
            EXPECT_TRUE(compiled_bytes == earlier || compiled_bytes == newer) << "a mixed set";
            fs::remove(dir.path() / "db.kidsobjdb");
            e2e::RunResult again = e2e::Run(e2e::Converter(), {"db.kidsobjdb.xml"}, dir.path().string());
            EXPECT_EQ(again.out, e2e::kCompiled + std::string(e2e::kPrompt));
            const std::string set_bytes = dir.read("db.kidsobjdb");
            if (compile_ok != decompile_ok) {
                EXPECT_TRUE(set_bytes == (decompile_ok ? newer : earlier)) << "a mixed set";
            } else {
                EXPECT_TRUE(set_bytes == earlier || set_bytes == newer) << "a mixed set";
            }
            EXPECT_EQ(testing_support::HiddenNames(dir), std::vector<std::string>{});
        }
    }
}

#endif // _WIN32
