// The lock on an entry of a folder: one holder at a time, by name; the file
// goes when the lock is let go, and a holder that dies holds nothing.
#include "common/platform/entry_lock.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Platform::LockState;
using testing_support::TempDir;

// A state with the errno that comes with it, as the tests compare them.
std::string outcome(LockState state, int error = 0)
{
    static const char *const kNames[] = {"Held", "Taken", "NotAFile", "NoLocks", "ReadOnly", "Failed"};
    std::string text = kNames[static_cast<int>(state)];
    return state == LockState::Held ? text : text + ", errno " + std::to_string(error);
}

// What lock.TryAcquire answers, as outcome says.
std::string attempt(Platform::EntryLock &lock, const Platform::Folder &folder, const std::string &name)
{
    errno = 0;
    LockState state = lock.TryAcquire(folder, name);
    return outcome(state, errno);
}

TEST(EntryLock, OneHolderAtATimePerName)
{
    TempDir dir;
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(dir.path().string(), true));
    {
        Platform::EntryLock first, second, other;
        ASSERT_EQ(attempt(first, folder, ".set.lock"), outcome(LockState::Held));
        EXPECT_EQ(attempt(second, folder, ".set.lock"), outcome(LockState::Taken, EWOULDBLOCK));
        EXPECT_FALSE(second.Held());
        ASSERT_EQ(attempt(other, folder, ".other.lock"), outcome(LockState::Held));

        first.Release();
        EXPECT_FALSE(first.Held());
        EXPECT_EQ(dir.list(), std::vector<std::string>{".other.lock"});
        ASSERT_EQ(attempt(second, folder, ".set.lock"), outcome(LockState::Held));
        EXPECT_EQ(attempt(first, folder, ".set.lock"), outcome(LockState::Taken, EWOULDBLOCK));
    } // let go as they end
    EXPECT_EQ(dir.list(), std::vector<std::string>{});
}

// Holders that take and let go as fast as they can, from threads (the lock
// belongs to the open file, not to the process): never two at once, though
// each one removes the file as it lets go while others are opening it.
TEST(EntryLock, NeverTwoHoldersWhileTheFileComesAndGoes)
{
    TempDir dir;
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(dir.path().string(), true));
    const int kThreads = 4;
    const int kRounds = 2000;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> taken{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&] {
            Platform::EntryLock lock;
            for (int round = 0; round < kRounds; round++) {
                LockState state = lock.TryAcquire(folder, ".set.lock");
                if (state != LockState::Held) {
                    failures += state != LockState::Taken || errno != EWOULDBLOCK;
                    continue;
                }
                taken++;
                overlaps += inside++ != 0;
                std::this_thread::yield();
                inside--;
                lock.Release();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_GT(taken, 0);
    EXPECT_EQ(dir.list(), std::vector<std::string>{});
}

// What a holder that was killed may leave: a file nobody holds, which the
// next holder takes over and removes.
TEST(EntryLock, TakesOverAFileThatNobodyHolds)
{
    TempDir dir;
    dir.write(".set.lock", "");
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(dir.path().string(), true));
    Platform::EntryLock lock;
    ASSERT_EQ(attempt(lock, folder, ".set.lock"), outcome(LockState::Held));
    lock.Release();
    EXPECT_EQ(dir.list(), std::vector<std::string>{});
}

// Only a file of its own is taken: anything else at the name is refused,
// never opened, and stays as it is.
TEST(EntryLock, LeavesWhatIsNoFileAsItIs)
{
    TempDir dir;
    dir.write("file", "bytes");
    fs::create_directory(dir.path() / "folder");
    fs::create_directory(dir.path() / ".folder.lock");
    struct Case {
        const char *name;
        int error;
    };
    std::vector<Case> cases = {{".folder.lock", EISDIR}};
#ifndef _WIN32
    fs::create_symlink("file", dir.path() / ".file-link.lock");
    fs::create_symlink("folder", dir.path() / ".folder-link.lock");
    fs::create_symlink("missing", dir.path() / ".dangling.lock"); // never followed: "missing" is not made
    ASSERT_EQ(mkfifo(dir.file(".pipe.lock").c_str(), 0644), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socket_path = dir.file(".socket.lock");
    ASSERT_LT(socket_path.size(), sizeof(address.sun_path));
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
    close(sock);
    cases.insert(cases.end(), {{".file-link.lock", ELOOP},
                               {".folder-link.lock", ELOOP},
                               {".dangling.lock", ELOOP},
                               {".pipe.lock", EINVAL},
                               {".socket.lock", EINVAL}});
#endif
    const std::map<std::string, std::string> before = testing_support::Snapshot(dir.path());
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(dir.path().string(), true));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Platform::EntryLock lock;
        EXPECT_EQ(attempt(lock, folder, c.name), outcome(LockState::NotAFile, c.error));
        EXPECT_FALSE(lock.Held());
    }
    EXPECT_EQ(testing_support::Snapshot(dir.path()), before);
}

// A name that could lead out of the folder is refused before anything is
// made, inside the folder or beside it.
TEST(EntryLock, RefusesAnyNameButASingleOne)
{
    TempDir dir;
    fs::create_directory(dir.path() / "inner");
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(dir.file("inner"), true));
    for (const char *name : {"../.set.lock", "sub/.set.lock", "", ".", ".."}) {
        SCOPED_TRACE(name);
        Platform::EntryLock lock;
        EXPECT_EQ(attempt(lock, folder, name), outcome(LockState::Failed, EINVAL));
    }
    EXPECT_EQ(dir.list(), std::vector<std::string>{"inner"});
}

#ifndef _WIN32
// A holder that ends without letting go, by itself or killed, holds
// nothing once it is gone.
TEST(EntryLock, AHolderThatDiesHoldsNothing)
{
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "exited");
        TempDir dir;
        Platform::Folder folder;
        ASSERT_TRUE(folder.Open(dir.path().string(), true));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Platform::EntryLock lock;
            char held = lock.TryAcquire(folder, ".set.lock") == LockState::Held ? 'y' : 'n';
            if (write(ready[1], &held, 1) == 1 && killed)
                pause();
            _exit(0); // nothing let go
        }
        close(ready[1]);
        char held = 0;
        ASSERT_EQ(read(ready[0], &held, 1), 1);
        close(ready[0]);
        ASSERT_EQ(held, 'y');

        Platform::EntryLock lock;
        if (killed) {
            EXPECT_EQ(attempt(lock, folder, ".set.lock"), outcome(LockState::Taken, EWOULDBLOCK));
            kill(child, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(attempt(lock, folder, ".set.lock"), outcome(LockState::Held));
        lock.Release();
        EXPECT_EQ(dir.list(), std::vector<std::string>{});
    }
}
#endif

#ifndef _WIN32
// A new lock file may be read by whoever may read the folder, whatever the
// umask, so that a run of another user can lock it too, also after a holder
// that was killed left it.
TEST(EntryLock, MakesItsFileReadableByAll)
{
    for (mode_t mask : {mode_t(022), mode_t(077), mode_t(0777)}) {
        SCOPED_TRACE(testing::Message() << "umask 0" << std::oct << mask);
        TempDir dir;
        Platform::Folder folder;
        ASSERT_TRUE(folder.Open(dir.path().string(), true));
        const mode_t earlier = umask(mask); // the process's: put back before anything can fail
        Platform::EntryLock lock;
        const std::string answer = attempt(lock, folder, ".set.lock");
        umask(earlier);
        ASSERT_EQ(answer, outcome(LockState::Held));
        struct stat st;
        ASSERT_EQ(stat(dir.file(".set.lock").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
}

// The text that attempts gives when run as the user nobody, in a child
// process (the caller is root).
std::string as_nobody(const std::function<std::string()> &attempts)
{
    int result[2];
    if (pipe(result) != 0)
        return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(result[0]);
        const uid_t nobody = 65534;
        std::string text = "cannot become nobody";
        if (setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0)
            text = attempts();
        _exit(write(result[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1);
    }
    close(result[1]);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(result[0], buffer, sizeof(buffer))) > 0;)
        text.append(buffer, size_t(got));
    close(result[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return text;
}

// Where this user may not write, the lock is what can be had: another
// user's lock file that we may only read is locked all the same (and so
// keeps a second holder away); one we may not open at all counts as held;
// a folder that takes no new file, or whose entries cannot be looked at,
// is told apart from a lock that is taken.
TEST(EntryLock, LockFilesOfAnotherUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to make files of a user and try them as another";
    struct Case {
        const char *name;
        fs::perms folder_mode;
        int file_mode; // of a lock file of root's; -1 for none
        std::string first;
        std::string second; // of a second holder while the first holds
    };
    const Case cases[] = {
        {"readable only", fs::perms::all, 0644, outcome(LockState::Held),
         outcome(LockState::Taken, EWOULDBLOCK)},
        {"not readable", fs::perms::all, 0600, outcome(LockState::Taken, EWOULDBLOCK), ""},
        {"folder not writable", static_cast<fs::perms>(0755), -1, outcome(LockState::ReadOnly, EACCES), ""},
        // Taking the lock lists nothing: a folder that may be searched but
        // not listed is as good as any.
        {"folder not listable", static_cast<fs::perms>(0733), -1, outcome(LockState::Held),
         outcome(LockState::Taken, EWOULDBLOCK)},
        {"folder only searchable", static_cast<fs::perms>(0711), -1, outcome(LockState::ReadOnly, EACCES),
         ""},
        {"folder not searchable", static_cast<fs::perms>(0744), -1, outcome(LockState::Failed, EACCES), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path inner = dir.path() / "set";
        fs::create_directory(inner);
        fs::permissions(dir.path(), static_cast<fs::perms>(0755));
        if (c.file_mode >= 0) {
            dir.write("set/.set.lock", "root's");
            ASSERT_EQ(chmod(dir.file("set/.set.lock").c_str(), mode_t(c.file_mode)), 0);
        }
        fs::permissions(inner, c.folder_mode);
        const std::string answers = as_nobody([&] {
            Platform::Folder folder;
            if (!folder.Open(inner.string(), true))
                return std::string("folder not opened");
            Platform::EntryLock first, second;
            std::string text = attempt(first, folder, ".set.lock");
            if (first.Held())
                text += "; " + attempt(second, folder, ".set.lock");
            return text;
        });
        EXPECT_EQ(answers, c.second.empty() ? c.first : c.first + "; " + c.second);
        fs::permissions(inner, fs::perms::owner_all);
        if (c.file_mode == 0600) {
            EXPECT_EQ(dir.read("set/.set.lock"), "root's");
        } else if (c.file_mode < 0) {
            EXPECT_EQ(dir.list(), std::vector<std::string>{"set"});
        }
    }
}
#else
// A lock file that may not be deleted (read-only) is held for reading
// instead: it keeps a second holder away as well, and stays when let go.
TEST(EntryLock, ReadOnlyFileIsHeldAndStays)
{
    TempDir dir;
    dir.write(".set.lock", "");
    const fs::path file = dir.path() / ".set.lock";
    fs::permissions(file, fs::perms::all, fs::perm_options::remove);
    fs::permissions(file, fs::perms::owner_read, fs::perm_options::add);
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(dir.path().string(), true));
    {
        Platform::EntryLock first, second;
        EXPECT_EQ(attempt(first, folder, ".set.lock"), outcome(LockState::Held));
        EXPECT_EQ(attempt(second, folder, ".set.lock"), outcome(LockState::Taken, EWOULDBLOCK));
        first.Release();
        EXPECT_EQ(dir.list(), std::vector<std::string>{".set.lock"});
        EXPECT_EQ(attempt(second, folder, ".set.lock"), outcome(LockState::Held));
    }
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add); // so that it can be removed
}
#endif

} // namespace
