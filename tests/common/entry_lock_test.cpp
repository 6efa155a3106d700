// The lock on an entry of a folder: one holder at a time, by name; the file
// goes when the lock is let go, and a holder that dies holds nothing.
#include "common/platform/entry_lock.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

TEST(EntryLock, OneHolderAtATimePerName)
{
    TempDir dir;
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(dir.path().string(), true));
    {
        Platform::EntryLock first, second, other;
        ASSERT_TRUE(first.TryAcquire(folder, ".set.lock"));
        errno = 0;
        EXPECT_FALSE(second.TryAcquire(folder, ".set.lock"));
        EXPECT_EQ(errno, EWOULDBLOCK);
        EXPECT_FALSE(second.Held());
        ASSERT_TRUE(other.TryAcquire(folder, ".other.lock"));

        first.Release();
        EXPECT_FALSE(first.Held());
        EXPECT_EQ(dir.list(), std::vector<std::string>{".other.lock"});
        ASSERT_TRUE(second.TryAcquire(folder, ".set.lock"));
        errno = 0;
        EXPECT_FALSE(first.TryAcquire(folder, ".set.lock"));
        EXPECT_EQ(errno, EWOULDBLOCK);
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
                if (!lock.TryAcquire(folder, ".set.lock")) {
                    failures += errno != EWOULDBLOCK;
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
    ASSERT_TRUE(lock.TryAcquire(folder, ".set.lock"));
    lock.Release();
    EXPECT_EQ(dir.list(), std::vector<std::string>{});
}

// Only a file of its own is taken: what else stands at the name is refused,
// and stays as it is.
TEST(EntryLock, RefusesWhatIsNoFile)
{
    TempDir dir;
    fs::create_directory(dir.path() / ".folder.lock");
#ifndef _WIN32
    fs::create_symlink("target", dir.path() / ".link.lock");
#endif
    const std::vector<std::string> before = dir.list();
    Platform::Folder folder;
    ASSERT_TRUE(folder.Open(dir.path().string(), true));
    struct Case {
        const char *name;
        int error;
    };
    const Case cases[] = {
        {".folder.lock", EISDIR},
#ifndef _WIN32
        {".link.lock", ELOOP}, // never followed: "target" is not made
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Platform::EntryLock lock;
        errno = 0;
        EXPECT_FALSE(lock.TryAcquire(folder, c.name));
        EXPECT_EQ(errno, c.error);
    }
    EXPECT_EQ(dir.list(), before);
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
            char held = lock.TryAcquire(folder, ".set.lock") ? 'y' : 'n';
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
            errno = 0;
            EXPECT_FALSE(lock.TryAcquire(folder, ".set.lock"));
            EXPECT_EQ(errno, EWOULDBLOCK);
            kill(child, SIGKILL);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(lock.TryAcquire(folder, ".set.lock"));
        lock.Release();
        EXPECT_EQ(dir.list(), std::vector<std::string>{});
    }
}
#endif

} // namespace
