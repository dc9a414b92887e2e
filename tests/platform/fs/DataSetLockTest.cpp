// The lock beside an open data set: taken and released, counted within one
// process, found held by a program that holds the system's lock on it or whose
// process runs, judged stale when its process is gone (also before its parent
// collects it, and an earlier one that had this process's id), this host told
// from another whatever bytes their names hold, a lock of another host taken
// over only on request, content that is no lock record never taken for an
// owner, the file readable by all, read by another user without write access,
// and a lock that appears whole to programs racing for it. Another program is
// stood in for by a second open of the lock file holding the system's lock, by
// lock files written by hand, and by forked processes (one as another user).

#include "platform/fs/DataSetLock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <pwd.h>
#include <signal.h>
#include <string>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace {

std::string Host()
{
    char host[256] = {};
    gethostname(host, sizeof(host) - 1);
    return host;
}

// Sets this process's host name (in a host name space of its own).
int SetHostName(const std::string& host) { return sethostname(host.data(), host.size()); }

// The id of a process that has ended.
long GonePid()
{
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// What take, run in a child process as user, writes back; "exit <status>" when
// the child could not become that user or did not end normally.
std::string AsUser(const passwd* user, const std::function<std::string()>& take)
{
    int said[2];
    if (pipe(said) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0) _exit(10);
        const std::string report = take();
        (void)!write(said[1], report.data(), report.size());
        _exit(0);
    }
    close(said[1]);
    char buf[256] = {};
    const ssize_t n = read(said[0], buf, sizeof(buf) - 1);
    close(said[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "exit " + std::to_string(status);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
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
        long gone = 0;         // taken: the process of this host named as gone (0: none is)
    };
    const std::string parent = std::to_string(getppid());
    const long gonePid = GonePid();
    std::string binary(4096, '\0');
    for (size_t k = 0; k < binary.size(); ++k) binary[k] = static_cast<char>(k * 7 + 3);
    const Case cases[] = {
        {"a program holding the system's lock", Host() + "\n" + parent + "\n\nkato\n", true, LOCK_HELD},
        {"a running process of this host", Host() + "\n" + parent + "\n\nkato\n", false, LOCK_HELD},
        {"a process of this host that is gone", Host() + "\n" + std::to_string(gonePid) + "\n\nkato\n", false,
         LOCK_TAKEN, gonePid},
        {"a process started after the one named", Host() + "\n" + parent + "\n" + parent + "-1\nkato\n", false,
         LOCK_TAKEN, getppid()},
        {"an earlier process with this one's id", Host() + "\n" + std::to_string(getpid()) + "\n" +
                                                      std::to_string(getpid()) + "-1\nkato\n",
         false, LOCK_TAKEN, getpid()},
        {"another host", "far-away\n4242\n\nkato\n", false, LOCK_HELD},
        {"a file that says nothing yet", "", false, LOCK_TAKEN},
        {"text that is no lock record", "hello\nworld\n", false, LOCK_TAKEN},
        {"4 KB of binary", binary, false, LOCK_TAKEN},
        {"a record with more after it", Host() + "\n" + parent + "\n\nkato\nmore\n", false, LOCK_TAKEN},
        {"text held by a program", "hello\nworld\n", true, LOCK_HELD},
        {"binary held by a program", binary, true, LOCK_HELD},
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
            // What is no lock record names nobody: none of its bytes are an owner.
            const bool record = c.text.rfind("hello", 0) != 0 && c.text != binary;
            EXPECT_EQ(owner.Known(), record);
            EXPECT_EQ(owner.user, record ? "kato" : "");
            EXPECT_EQ(owner.host.empty(), !record);
            EXPECT_FALSE(lock.Held());
        } else {
            EXPECT_EQ(ReadLockOwner(Lock()).pid, static_cast<long>(getpid()));
            // The stale lock's process is named; content that is no lock record names nobody.
            EXPECT_EQ(owner.gone, c.gone != 0);
            EXPECT_EQ(owner.pid, c.gone);
            EXPECT_EQ(owner.user, c.gone ? "kato" : "");
        }
        close(other);
        lock.Release();
        std::filesystem::remove(Lock());
    }
}

// A program killed while it holds the set has ended even while its parent has
// not yet collected it (a process that is only an exit status now): its lock is
// stale, taken over with its process named.
TEST_F(DataSetLockTest, ALockOfAProgramThatEndedIsStaleBeforeItsParentCollectsIt)
{
    const pid_t holder = fork();
    if (holder == 0) {
        stLockOwner owner;
        CDataSetLock lock;
        if (lock.Take(Data().c_str(), &owner) != LOCK_TAKEN) _exit(1);
        kill(getpid(), SIGKILL);
        _exit(2);
    }
    // Ended, not collected.
    siginfo_t ended{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(holder), &ended, WEXITED | WNOWAIT), 0);
    ASSERT_EQ(ended.si_code, CLD_KILLED);
    ASSERT_EQ(ReadLockOwner(Lock()).pid, static_cast<long>(holder));

    stLockOwner owner;
    CDataSetLock lock;
    EXPECT_EQ(lock.Take(Data().c_str(), &owner), LOCK_TAKEN);
    EXPECT_TRUE(owner.gone);
    EXPECT_EQ(owner.pid, static_cast<long>(holder));
    EXPECT_EQ(ReadLockOwner(Lock()).pid, static_cast<long>(getpid()));
    waitpid(holder, nullptr, 0);
}

// A host name need not be plain ASCII (a blank, a Japanese name): a lock left
// by a program of this host killed with the set open is still this host's, and
// taken over with its process named; one left the same way on another host
// whose name differs only in such bytes is still another host's.
TEST_F(DataSetLockTest, AHostNameOfAnyBytesTellsThisHostFromAnother)
{
    if (geteuid() != 0) GTEST_SKIP() << "a host name of its own needs root";
    // In a child with a host name of its own: a program killed holding the set
    // (given a host name of its own too when killedOn is set), then a take.
    // The exit status: 0 taken as this host's gone program's, 1 held as
    // another host's, 2 anything else, 3 no host name of its own.
    const auto run = [&](const std::string& host, const std::string& killedOn) {
        const pid_t child = fork();
        if (child == 0) {
            if (unshare(CLONE_NEWUTS) != 0 || SetHostName(host) != 0) _exit(3);
            const pid_t killed = fork();
            if (killed == 0) {
                if (!killedOn.empty() && (unshare(CLONE_NEWUTS) != 0 || SetHostName(killedOn) != 0)) _exit(3);
                stLockOwner owner;
                CDataSetLock lock;
                if (lock.Take(Data().c_str(), &owner) != LOCK_TAKEN) _exit(2);
                kill(getpid(), SIGKILL);
            }
            int status = 0;
            waitpid(killed, &status, 0);
            if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
            stLockOwner owner;
            CDataSetLock lock;
            const DataSetLockResult result = lock.Take(Data().c_str(), &owner);
            if (result == LOCK_TAKEN && owner.gone && owner.pid == killed && !ReadLockOwner(Lock()).otherHost) _exit(0);
            if (result == LOCK_HELD && owner.otherHost && owner.mayTakeOver) _exit(1);
            _exit(2);
        }
        int status = 0;
        waitpid(child, &status, 0);
        std::filesystem::remove(Lock());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
    };
    const std::string survey = "\xE6\xB8\xAC\xE9\x87\x8F-pc", calc = "\xE8\xA8\x88\xE7\xAE\x97-pc";
    const int blank = run("survey pc", "");
    if (blank == 3) GTEST_SKIP() << "no host name of its own here";
    EXPECT_EQ(blank, 0) << "a blank";
    EXPECT_EQ(run(survey, ""), 0) << "Japanese";
    EXPECT_EQ(run(survey, calc), 1) << "another Japanese host";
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

// A data file whose name fits but whose lock's name does not (over 255 bytes
// with ".~lock") gets no lock, and the caller learns why.
TEST_F(DataSetLockTest, ALockNameLongerThanTheSystemTakesIsToldApart)
{
    for (size_t nameBytes : {size_t{250}, size_t{255}}) {
        SCOPED_TRACE(nameBytes);
        const std::string path = dir.File(std::string(nameBytes - 4, 'n') + ".RND");
        stLockOwner owner;
        CDataSetLock lock;
        EXPECT_EQ(lock.Take(path.c_str(), &owner), LOCK_NAME_TOO_LONG);
        EXPECT_FALSE(lock.Held());
    }
}

TEST_F(DataSetLockTest, ALockOfAnotherHostTellsItsAgeAndIsTakenOverOnlyOnRequest)
{
    const std::string text = "far-away\n4242\n4242-99\nkato\n";
    ASSERT_TRUE(WriteFileBytes(Lock(), text));
    const time_t written = time(nullptr) - (3 * 3600 + 20 * 60);
    const utimbuf times{written, written};
    ASSERT_EQ(utime(Lock().c_str(), &times), 0);

    stLockOwner owner;
    CDataSetLock lock;
    ASSERT_EQ(lock.Take(Data().c_str(), &owner), LOCK_HELD);
    EXPECT_EQ(owner.host, "far-away");
    EXPECT_EQ(owner.pid, 4242);
    EXPECT_TRUE(owner.otherHost);
    EXPECT_TRUE(owner.mayTakeOver);
    EXPECT_NEAR(static_cast<double>(owner.ageSeconds), 3 * 3600 + 20 * 60, 60);
    EXPECT_EQ(owner.since, static_cast<int64_t>(written));

    // A lock that changed since it was seen is not the one the user agreed to take.
    stLockOwner other = owner;
    other.pid = 4243;
    stLockOwner now;
    EXPECT_EQ(lock.TakeOver(Data().c_str(), other, &now), LOCK_HELD);
    EXPECT_EQ(now.pid, 4242);
    EXPECT_EQ(ReadFileBytes(Lock()), text);

    // Held here by a program's system lock, it is no stale lock: nothing to take over.
    const int holder = open(Lock().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(lock.TakeOver(Data().c_str(), owner, &now), LOCK_HELD);
    EXPECT_FALSE(now.mayTakeOver);
    close(holder);

    ASSERT_EQ(lock.TakeOver(Data().c_str(), owner, &now), LOCK_TAKEN);
    EXPECT_EQ(ReadLockOwner(Lock()).pid, static_cast<long>(getpid()));
    EXPECT_FALSE(ReadLockOwner(Lock()).otherHost);
    lock.Release();
    EXPECT_FALSE(std::filesystem::exists(Lock()));
}

TEST_F(DataSetLockTest, AnotherUserReadsTheOwnerWithoutWriteAccess)
{
    // Made under a umask that keeps everything private, the lock is still readable by all.
    const mode_t umaskWas = umask(077);
    {
        stLockOwner owner;
        CDataSetLock lock;
        const DataSetLockResult taken = lock.Take(Data().c_str(), &owner);
        umask(umaskWas);
        ASSERT_EQ(taken, LOCK_TAKEN);
        struct stat st;
        ASSERT_EQ(stat(Lock().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u);
    }

    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody) GTEST_SKIP() << "another user needs root to switch from (and a user nobody)";
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    // The owner: a process of root that keeps the lock until told to end.
    int ready[2], end[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(end), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        close(end[1]);
        stLockOwner owner;
        CDataSetLock lock;
        const char c = lock.Take(Data().c_str(), &owner) == LOCK_TAKEN ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        char wait;
        (void)!read(end[0], &wait, 1);
        _exit(0);
    }
    close(end[0]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    // Another user's process: it may not write the lock file, and is still told who holds it.
    const std::string report = AsUser(nobody, [&] {
        stLockOwner seen;
        CDataSetLock theirs;
        const DataSetLockResult result = theirs.Take(Data().c_str(), &seen);
        return std::to_string(access(Lock().c_str(), W_OK) == 0) + " " + std::to_string(result) + " " +
               std::to_string(seen.pid) + " " + seen.user + "\n";
    });
    close(end[1]);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(report, "0 " + std::to_string(LOCK_HELD) + " " + std::to_string(holder) + " root\n");
}

// A lock file another user's program may not even read (made private by a file
// system that keeps its own modes, or by an older program) is somebody's: it is
// held, its owner unknown, never taken for no lock at all.
TEST_F(DataSetLockTest, ALockFileThisUserMayNotReadIsHeldByNobodyKnown)
{
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody) GTEST_SKIP() << "another user needs root to switch from (and a user nobody)";
    const std::string record = Host() + "\n" + std::to_string(getpid()) + "\n\nroot\n";
    ASSERT_TRUE(WriteFileBytes(Lock(), record));
    ASSERT_EQ(chmod(Lock().c_str(), 0600), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const std::string report = AsUser(nobody, [&] {
        stLockOwner seen;
        CDataSetLock theirs;
        const DataSetLockResult result = theirs.Take(Data().c_str(), &seen);
        return std::to_string(result) + " " + std::to_string(seen.Known()) + " " + std::to_string(theirs.Held()) + "\n";
    });
    EXPECT_EQ(report, std::to_string(LOCK_HELD) + " 0 0\n");
    EXPECT_EQ(ReadFileBytes(Lock()), record);
}

TEST_F(DataSetLockTest, ProgramsRacingForALockAllNameTheOneThatGotIt)
{
    constexpr int kRounds = 30, kRacers = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Each racer waits at the start line (a pipe closed at once for all), takes
        // the lock, says what it got and who has it, and keeps it until told to end.
        int start[2], results[2], end[2];
        ASSERT_EQ(pipe(start), 0);
        ASSERT_EQ(pipe(results), 0);
        ASSERT_EQ(pipe(end), 0);
        std::vector<pid_t> racers;
        for (int k = 0; k < kRacers; ++k) {
            const pid_t child = fork();
            if (child == 0) {
                close(start[1]);
                close(results[0]);
                close(end[1]);
                char c;
                (void)!read(start[0], &c, 1);
                stLockOwner owner;
                CDataSetLock lock;
                const DataSetLockResult result = lock.Take(Data().c_str(), &owner);
                const long held = result == LOCK_TAKEN ? static_cast<long>(getpid()) : owner.pid;
                const std::string line = std::to_string(result) + " " + std::to_string(held) + "\n";
                (void)!write(results[1], line.data(), line.size());
                (void)!read(end[0], &c, 1);
                _exit(0);
            }
            racers.push_back(child);
        }
        close(start[0]);
        close(results[1]);
        close(end[0]);
        close(start[1]);
        std::string said;
        char buf[256];
        for (ssize_t n; static_cast<int>(std::count(said.begin(), said.end(), '\n')) < kRacers &&
                        (n = read(results[0], buf, sizeof(buf))) > 0;)
            said.append(buf, static_cast<size_t>(n));
        close(results[0]);
        close(end[1]);
        for (pid_t racer : racers) waitpid(racer, nullptr, 0);
        // One racer has it; every other one names that racer.
        int taken = 0;
        long winner = 0;
        std::vector<long> named;
        for (size_t at = 0; at < said.size();) {
            const size_t nl = said.find('\n', at);
            const int result = std::atoi(said.c_str() + at);
            const long pid = std::atol(said.c_str() + said.find(' ', at) + 1);
            if (result == LOCK_TAKEN) {
                ++taken;
                winner = pid;
            } else {
                EXPECT_EQ(result, LOCK_HELD);
                named.push_back(pid);
            }
            at = nl + 1;
        }
        EXPECT_EQ(taken, 1) << said;
        for (long pid : named) EXPECT_EQ(pid, winner) << said;
        std::filesystem::remove(Lock());
    }
}
