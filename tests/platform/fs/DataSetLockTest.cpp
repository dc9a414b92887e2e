// The lock beside an open data set: taken and released, counted within one
// process, found held by a program that holds the system's lock on it or whose
// process runs, judged stale when its process is gone, and never taken over
// from another host. Another program is stood in for by a second open of the
// lock file holding the system's lock, and by lock files written by hand.

#include "platform/fs/DataSetLock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Host()
{
    char host[256] = {};
    gethostname(host, sizeof(host) - 1);
    return host;
}

// The id of a process that has ended.
long GonePid()
{
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

class DataSetLockTest : public ::testing::Test {
protected:
    std::string Data() const { return dir.File("site.RND"); }
    std::string Lock() const { return dir.File("site.RND.~lock"); }
    TestTempDir dir;
};

} // namespace

TEST_F(DataSetLockTest, TakenNamesThisProgramAndGoesWithTheLastRelease)
{
    stLockOwner owner;
    CDataSetLock first, second;
    ASSERT_EQ(first.Take(Data().c_str(), &owner), LOCK_TAKEN);
    EXPECT_EQ(first.LockPath(), std::filesystem::canonical(dir.Path()).string() + "/site.RND.~lock");
    const stLockOwner named = ReadLockOwner(Lock());
    EXPECT_EQ(named.host, Host());
    EXPECT_EQ(named.pid, static_cast<long>(getpid()));
    EXPECT_FALSE(named.user.empty());

    // The same program opening the set again takes it again.
    ASSERT_EQ(second.Take(Data().c_str(), &owner), LOCK_TAKEN);
    first.Release();
    EXPECT_TRUE(std::filesystem::exists(Lock()));
    CDataSetLock moved = std::move(second);
    EXPECT_FALSE(second.Held());
    moved.Release();
    EXPECT_FALSE(std::filesystem::exists(Lock()));
}

TEST_F(DataSetLockTest, HeldByAnotherProgramOrHostStaleWhenItsProcessIsGone)
{
    struct Case {
        const char* name;
        std::string text;      // the lock file's lines: host, process, its start stamp, user
        bool systemLock;       // another open of the file holds the system's lock
        DataSetLockResult result;
    };
    const std::string parent = std::to_string(getppid());
    const Case cases[] = {
        {"a program holding the system's lock", Host() + "\n" + parent + "\n\nkato\n", true, LOCK_HELD},
        {"a running process of this host", Host() + "\n" + parent + "\n\nkato\n", false, LOCK_HELD},
        {"a process of this host that is gone", Host() + "\n" + std::to_string(GonePid()) + "\n\nkato\n", false,
         LOCK_TAKEN},
        {"a process started after the one named", Host() + "\n" + parent + "\n" + parent + "-1\nkato\n", false,
         LOCK_TAKEN},
        {"another host", "far-away\n4242\n\nkato\n", false, LOCK_HELD},
        {"a file that says nothing yet", "", false, LOCK_TAKEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteFileBytes(Lock(), c.text));
        const int other = open(Lock().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        if (c.systemLock) ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
        stLockOwner owner;
        CDataSetLock lock;
        EXPECT_EQ(lock.Take(Data().c_str(), &owner), c.result);
        if (c.result == LOCK_HELD) {
            EXPECT_EQ(ReadFileBytes(Lock()), c.text);
            EXPECT_EQ(owner.user, "kato");
            EXPECT_FALSE(lock.Held());
        } else {
            EXPECT_EQ(ReadLockOwner(Lock()).pid, static_cast<long>(getpid()));
        }
        close(other);
        lock.Release();
        std::filesystem::remove(Lock());
    }
}

TEST_F(DataSetLockTest, NoLockWhereNoneCanBeMade)
{
    // A folder in place of the lock file, a folder that is not there, a link loop.
    std::filesystem::create_directory(Lock());
    std::filesystem::create_symlink("loop.RND", dir.File("loop.RND"));
    for (const std::string& path : {Data(), dir.File("no/such/site.RND"), dir.File("loop.RND")}) {
        SCOPED_TRACE(path);
        stLockOwner owner;
        CDataSetLock lock;
        EXPECT_EQ(lock.Take(path.c_str(), &owner), LOCK_UNAVAILABLE);
        EXPECT_FALSE(lock.Held());
    }
}
