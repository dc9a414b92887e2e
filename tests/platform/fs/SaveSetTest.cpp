// The all-or-nothing save of a set of files: after any failed write, any failed
// rename and a kill at any step of the commit (followed by the clean-up of the
// next open, also of a program killed before its parent collects it), the
// folder holds exactly the old set or exactly the new one, and
// no file of the save is left behind; targets that are links are written
// through, the links staying. Targets that must not be replaced are refused
// before anything is written.

#include "FsTestHelpers.h"
#include "platform/fs/DataSetLock.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/fs/SaveSet.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Folder = std::map<std::string, std::string>;   // file name -> bytes

Folder Contents(const TestTempDir& dir)
{
    Folder out;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) {
        std::string& what = out[e.path().filename().string()];
        if (e.is_symlink()) what = "-> " + std::filesystem::read_symlink(e.path()).string();
        else what = e.is_regular_file() ? ReadFileBytes(e.path().string()) : "<not a file>";
    }
    return out;
}

// The old set on disk: a data file, a TIN and an outline. The new set replaces
// the data file and the TIN, adds contours and removes the outline.
const Folder kOld = {{"site.RND", std::string(300, 'r')}, {"site.TRI", std::string(200, 't')},
                     {"site.BND", "outline"}, {"other.txt", "not in the set"}};
const Folder kNew = {{"site.RND", std::string(400, 'R')}, {"site.TRI", std::string(100, 'T')},
                     {"site.CT1", "contours"}, {"other.txt", "not in the set"}};

class SaveSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const auto& [name, bytes] : kOld) ASSERT_TRUE(WriteFileBytes(dir.File(name), bytes));
    }
    void TearDown() override
    {
        SimulateDiskFull(false);
        SimulateSaveRenameFailure(0);
        SimulateSaveKilledBefore(0);
    }

    // Writes the new set through a save set; the result of Commit, or false
    // when a write failed (the set then commits nothing).
    bool SaveNewSet(CSaveSet& set)
    {
        for (const char* name : {"site.RND", "site.TRI", "site.CT1"}) {
            const char* temp = set.Add(dir.File(name).c_str());
            if (!temp) return false;
            FILE* fp = kfopen(temp, "wb");
            const std::string& bytes = kNew.at(name);
            const bool written = fp && std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
            if (!fp || std::fclose(fp) != 0 || !written) set.Fail();
        }
        set.Remove(dir.File("site.BND").c_str());
        return set.Commit();
    }

    // The old set in folder, and a save of the new one killed before step of its commit.
    static void LeaveCutShortSave(const TestTempDir& folder, int step)
    {
        for (const auto& [name, bytes] : kOld) ASSERT_TRUE(WriteFileBytes(folder.File(name), bytes));
        SimulateSaveKilledBefore(step);
        CSaveSet set;
        for (const char* name : {"site.RND", "site.TRI", "site.CT1"}) {
            const char* temp = set.Add(folder.File(name).c_str());
            ASSERT_NE(temp, nullptr);
            ASSERT_TRUE(WriteFileBytes(temp, kNew.at(name)));
        }
        set.Remove(folder.File("site.BND").c_str());
        EXPECT_FALSE(set.Commit());
        SimulateSaveKilledBefore(0);
    }

    TestTempDir dir;
};

} // namespace

TEST_F(SaveSetTest, CommitPutsTheWholeNewSetInPlaceAndLeavesNothingElse)
{
    chmod(dir.File("site.TRI").c_str(), 0640);
    CSaveSet set;
    ASSERT_TRUE(SaveNewSet(set));
    EXPECT_EQ(Contents(dir), kNew);
    struct stat st;
    ASSERT_EQ(stat(dir.File("site.TRI").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);   // a replaced file keeps its permissions
    const mode_t mask = umask(0);
    umask(mask);
    ASSERT_EQ(stat(dir.File("site.CT1").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u & ~mask);   // a new one gets those of any new file
}

TEST_F(SaveSetTest, AFailedWriteOrRenameLeavesTheOldSet)
{
    // Every write point of the 508 bytes of the files and the journal after
    // them, and each of the renames (three backups, three files put in place).
    struct Case {
        std::string name;
        int64_t diskRoom;    // -1: no full disk
        int renameFailure;
    };
    std::vector<Case> cases;
    for (int64_t room : {0, 1, 399, 400, 499, 500, 507, 508, 530}) cases.push_back({"disk full after " + std::to_string(room), room, 0});
    for (int n = 1; n <= 6; ++n) cases.push_back({"rename " + std::to_string(n) + " fails", -1, n});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.diskRoom >= 0) SimulateDiskFullAfterBytes(static_cast<uint64_t>(c.diskRoom));
        SimulateSaveRenameFailure(c.renameFailure);
        {
            CSaveSet set;
            EXPECT_FALSE(SaveNewSet(set));
            if (c.renameFailure) EXPECT_EQ(set.FailedError(), EIO);
        }
        SimulateDiskFull(false);
        SimulateSaveRenameFailure(0);
        EXPECT_EQ(Contents(dir), kOld);
    }
}

TEST_F(SaveSetTest, AKillAtAnyStepIsCompletedOrUndoneAtTheNextOpen)
{
    // The steps: the journal, per file a backup (when it exists) and a rename
    // or removal, the clean-up. Killed before the journal (or while the files
    // are written) nothing changed; from the journal on the next open
    // completes the commit.
    for (int step = 1; step <= 9; ++step) {
        SCOPED_TRACE(step);
        TestTempDir folder;
        ASSERT_NO_FATAL_FAILURE(LeaveCutShortSave(folder, step));
        EXPECT_NE(Contents(folder), kOld);   // the files of the cut-short save are there
        EXPECT_GT(CleanUpSaveLeftovers(folder.Path().c_str()), 0);
        EXPECT_EQ(Contents(folder), step == 1 ? kOld : kNew);
    }
}

TEST_F(SaveSetTest, TargetsThatMustNotBeReplacedFailTheSetBeforeAnythingIsWritten)
{
    std::filesystem::create_directory(dir.File("folder.TRI"));
    ASSERT_EQ(mkfifo(dir.File("pipe.TRI").c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileBytes(dir.File("locked.TRI"), "locked"));
    chmod(dir.File("locked.TRI").c_str(), 0444);
    std::filesystem::create_symlink("loop.TRI", dir.File("loop.TRI"));
    std::filesystem::create_symlink(dir.File("locked.TRI"), dir.File("to-locked.TRI"));
    struct Case {
        std::string target;
        int error;
    };
    const Case cases[] = {{dir.File("folder.TRI"), EISDIR},
                          {dir.File("pipe.TRI"), EINVAL},
                          {dir.File("locked.TRI"), EACCES},
                          {dir.File("to-locked.TRI"), EACCES},
                          {dir.File("loop.TRI"), ELOOP},
                          {dir.File("no/such/folder.TRI"), ENOENT}};
    const Folder before = Contents(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        CSaveSet set;
        ASSERT_NE(set.Add(dir.File("site.RND").c_str()), nullptr);
        EXPECT_EQ(set.Add(c.target.c_str()), nullptr);
        EXPECT_EQ(std::string(set.FailedTarget()), c.target);
        EXPECT_EQ(set.FailedError(), c.error);
        EXPECT_FALSE(set.Commit());
        EXPECT_EQ(Contents(dir), before);
    }
}

TEST_F(SaveSetTest, LinkedTargetsAreWrittenThroughAndAKillAtAnyStepIsFinishedFromTheLinksFolder)
{
    // The data file and the TIN are links into a store (one relative, one
    // absolute under another name), the contours a link to a file not made yet,
    // the outline a plain file beside the links. The new set replaces the
    // files the links name, makes the contours there and removes the outline;
    // every link stays as it is.
    for (int step = 1;; ++step) {
        SCOPED_TRACE(step);
        TestTempDir named, store;
        const std::string up = "../" + std::filesystem::path(store.Path()).filename().string() + "/";
        ASSERT_TRUE(WriteFileBytes(store.File("site.RND"), kOld.at("site.RND")));
        ASSERT_TRUE(WriteFileBytes(store.File("tin.TRI"), kOld.at("site.TRI")));
        std::filesystem::create_symlink(up + "site.RND", named.File("site.RND"));
        std::filesystem::create_symlink(store.File("tin.TRI"), named.File("site.TRI"));
        std::filesystem::create_symlink(store.File("site.CT1"), named.File("site.CT1"));
        ASSERT_TRUE(WriteFileBytes(named.File("site.BND"), "outline"));
        const Folder oldNamed = Contents(named), oldStore = Contents(store);
        Folder newNamed = oldNamed, newStore = oldStore;
        newNamed.erase("site.BND");
        newStore["site.RND"] = kNew.at("site.RND");
        newStore["tin.TRI"] = kNew.at("site.TRI");
        newStore["site.CT1"] = kNew.at("site.CT1");

        SimulateSaveKilledBefore(step);
        bool committed = false;
        {
            CSaveSet set;
            for (const char* name : {"site.RND", "site.TRI", "site.CT1"}) {
                const char* temp = set.Add(named.File(name).c_str());
                ASSERT_NE(temp, nullptr);
                ASSERT_EQ(std::filesystem::path(temp).parent_path(), std::filesystem::canonical(store.Path()));
                ASSERT_TRUE(WriteFileBytes(temp, kNew.at(name)));
            }
            ASSERT_TRUE(set.Remove(named.File("site.BND").c_str()));
            committed = set.Commit();
        }
        SimulateSaveKilledBefore(0);
        // Cut short before the last journal, the old set; from it on, the new
        // one. The clean-up of the links' folder finishes the whole set once a
        // journal is there; the store's own clean-up removes what came before.
        const bool old = !committed && step <= 2;
        CleanUpSaveLeftovers(named.Path().c_str());
        EXPECT_EQ(Contents(named), old ? oldNamed : newNamed);
        if (step > 1) EXPECT_EQ(Contents(store), old ? oldStore : newStore);
        CleanUpSaveLeftovers(store.Path().c_str());
        EXPECT_EQ(Contents(store), old ? oldStore : newStore);
        if (committed) {
            EXPECT_GT(step, 10);
            break;
        }
    }
}

TEST_F(SaveSetTest, ATargetKeepsTheSpellingItHasOnDisk)
{
    ASSERT_EQ(rename(dir.File("site.TRI").c_str(), dir.File("site.tri").c_str()), 0);
    CSaveSet set;
    const char* temp = set.Add(dir.File("site.TRI").c_str());
    ASSERT_NE(temp, nullptr);
    ASSERT_TRUE(WriteFileBytes(temp, "new TIN"));
    ASSERT_TRUE(set.Commit());
    EXPECT_EQ(ReadFileBytes(dir.File("site.tri")), "new TIN");
    EXPECT_FALSE(std::filesystem::exists(dir.File("site.TRI")));
}

TEST_F(SaveSetTest, CleanUpLeavesSavesOfRunningProgramsAndOtherFilesAlone)
{
    // A save of the parent process (running), one of a process that is gone, a
    // name that only looks alike, and a journal that points out of the folder.
    char running[64];
    std::snprintf(running, sizeof(running), "site.RND.~save.%ld.0123abcd", static_cast<long>(getppid()));
    const Folder extra = {{running, "in progress"},
                          {"site.TRI.~save.999999999-1.89abcdef", "left by a crash"},
                          {"site.TRI.~save.notours", "a user's file"},
                          {"site.BND.~save.999999999-1.00000000.set",
                           std::string("terrava save set 1\ncommit\nR0../other.txt\0", 41)},
                          {"site.BND.~save.999999999-1.00000000", "would replace other.txt"}};
    for (const auto& [name, bytes] : extra) ASSERT_TRUE(WriteFileBytes(dir.File(name), bytes));
    CleanUpSaveLeftovers(dir.Path().c_str());
    Folder expected = kOld;
    for (const std::string kept : {std::string(running), std::string("site.TRI.~save.notours"), std::string("site.BND.~save.999999999-1.00000000.set"),
                                   std::string("site.BND.~save.999999999-1.00000000")})
        expected[kept] = extra.at(kept);
    EXPECT_EQ(Contents(dir), expected);
}

// A program killed in the middle of its save has ended even while its parent
// has not yet collected it (only its exit status left): its save is no longer
// under way, and the next open completes it.
TEST_F(SaveSetTest, ASaveOfAProgramThatEndedIsFinishedBeforeItsParentCollectsIt)
{
    const pid_t saver = fork();
    if (saver == 0) {
        SimulateSaveKilledBefore(3);
        CSaveSet set;
        if (SaveNewSet(set)) _exit(1);
        kill(getpid(), SIGKILL);
        _exit(2);
    }
    siginfo_t ended{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(saver), &ended, WEXITED | WNOWAIT), 0);
    ASSERT_EQ(ended.si_code, CLD_KILLED);
    ASSERT_NE(Contents(dir), kOld);   // its journal and files are there

    EXPECT_FALSE(SaveCommitUnderway(dir.File("site.RND").c_str()));
    EXPECT_GT(CleanUpSaveLeftovers(dir.Path().c_str()), 0);
    EXPECT_EQ(Contents(dir), kNew);
    waitpid(saver, nullptr, 0);
}

// On a folder shared between hosts the stamp of a save cannot tell whether its
// program still runs: another host's process is never running here. A set
// whose data file is held by the lock of another host, or of another running
// program of this host, is left as it is (its temporary files and its commit
// half made) and counts as a commit under way; a stale lock of this host holds
// nothing back. Once this program has the lock (taken over from the other
// host), the next clean-up finishes the set.
TEST_F(SaveSetTest, ASaveOfASetAnotherHostOrProgramHasLockedIsLeftAlone)
{
    std::string thisHost;
    {
        TestTempDir other;
        CDataSetLock probe;
        stLockOwner none;
        ASSERT_EQ(probe.Take(other.File("probe.RND").c_str(), &none), LOCK_TAKEN);
        thisHost = ReadLockOwner(probe.LockPath()).host;
    }
    struct Case {
        std::string name;
        std::string lock;
        bool systemLock;   // a program holds the system's lock on it
        bool leftAlone;
    };
    const std::string gone = thisHost + "\n999999999\n\nkato\n";
    const std::vector<Case> cases = {
        {"another host", "far-away\n4242\n4242-99\nkato\n", false, true},
        {"a running program of this host", thisHost + "\n" + std::to_string(getppid()) + "\n\nkato\n", false, true},
        {"a gone program of this host", gone, false, false},
        {"held by the system's lock, its record still of a gone program", gone, true, true},
    };
    const std::string lockName = "site.RND" + std::string(DATA_SET_LOCK_SUFFIX);
    for (const Case& c : cases) {
        // Killed before the journal (only temporary files), and halfway through the renames.
        for (int step : {1, 4}) {
            SCOPED_TRACE(c.name + ", killed before step " + std::to_string(step));
            TestTempDir folder;
            ASSERT_NO_FATAL_FAILURE(LeaveCutShortSave(folder, step));
            ASSERT_TRUE(WriteFileBytes(folder.File(lockName), c.lock));
            const int holder = c.systemLock ? open(folder.File(lockName).c_str(), O_RDONLY | O_CLOEXEC) : -1;
            const struct Closer {
                int fd;
                ~Closer() { if (fd >= 0) close(fd); }
            } closer{holder};
            if (c.systemLock) ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
            const Folder left = Contents(folder);
            const std::string data = folder.File("site.RND");

            // The set finished as a clean-up finishes it: old before the journal, else new.
            const auto finished = [&] {
                Folder now = Contents(folder);
                now.erase(lockName);
                return now == (step == 1 ? kOld : kNew);
            };
            const int handled = CleanUpSaveLeftovers(folder.Path().c_str());
            if (!c.leftAlone) {
                EXPECT_GT(handled, 0);
                EXPECT_TRUE(finished());
                continue;
            }
            EXPECT_EQ(handled, 0);
            EXPECT_EQ(Contents(folder), left);
            EXPECT_EQ(SaveCommitUnderway(data.c_str()), step > 1);
            if (c.lock.rfind("far-away", 0) != 0) continue;
            // The user takes the other host's lock over: the set is this program's to finish.
            CDataSetLock lock;
            stLockOwner seen, now;
            ASSERT_EQ(lock.Take(data.c_str(), &seen), LOCK_HELD);
            ASSERT_EQ(lock.TakeOver(data.c_str(), seen, &now), LOCK_TAKEN);
            EXPECT_FALSE(SaveCommitUnderway(data.c_str()));
            EXPECT_GT(CleanUpSaveLeftovers(folder.Path().c_str()), 0);
            EXPECT_TRUE(finished());
        }
    }
}
