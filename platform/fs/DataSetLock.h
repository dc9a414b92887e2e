#pragma once
// The lock a program keeps beside a data set while it has the set open, so that
// a second program opening it learns who has it. The lock is the file
// "<data file>.~lock" beside the file a save writes (links followed, as a save
// set follows them), holding the owner's host name (a byte other than printable
// ASCII, and '%', as "%XX"), process id with its start stamp, and user name, one
// a line. While it lives the owner also holds the system's lock on that file,
// which ends with the process however it ends.
//
// The file is readable by everyone (0644, whatever the umask), so that another
// user who can read the data set reads its owner too; a program that may not
// write the file reads it and asks for the system's lock on a read-only
// descriptor; a lock file it may not even read is held, by an owner unknown.
// A lock appears whole: its lines are written into a file without a name (or a
// temporary one) that is then linked in as the lock, so nobody ever finds a
// lock that names nobody yet.
//
// A lock is stale, and taken over, when no program holds the system's lock on
// it and its owner is this host's process that is gone (ended, though its
// parent may not have collected it yet; or one with the same id started
// later), or when it holds no lock record at all. A lock of another host that
// no program holds here cannot be judged: it counts as held, its age is told,
// and the user may take it over (TakeOver). Where the file system has no such
// locks the owner's process alone decides on this host.
//
// One process may take the lock of one data set several times (opening the set
// again): each take counts, and the file goes with the last release.

#include <cstdint>
#include <string>

// The owner a lock file names. An empty host: the file holds no lock record of
// this program (cut short, or anything else): the owner is unknown, and the
// file's bytes are never shown.
struct stLockOwner {
    std::string host;
    long pid = 0;
    std::string user;
    bool otherHost = false;     // named host is not this one
    int64_t ageSeconds = -1;    // since the lock was written; -1 when not known
    int64_t since = -1;         // when it was written (seconds since the epoch); -1 when not known
    bool mayTakeOver = false;   // held only because its host is another one: TakeOver may take it
    bool gone = false;          // taken: the lock replaced was left by this process of this host, now gone
    bool Known() const { return !host.empty(); }
};

enum DataSetLockResult {
    LOCK_TAKEN,          // this program has the lock now
    LOCK_HELD,           // another program has it (owner filled as far as known; none when
                         // this program may not read the lock file)
    LOCK_UNAVAILABLE,    // no lock can be made there (a read-only folder, ...): none is kept
    LOCK_NAME_TOO_LONG,  // the lock's name (the data file's and ".~lock") is longer than a
                         // name the file system takes: none is kept
};

class CDataSetLock {
public:
    CDataSetLock() = default;
    ~CDataSetLock() { Release(); }
    CDataSetLock(const CDataSetLock&) = delete;
    CDataSetLock& operator=(const CDataSetLock&) = delete;
    CDataSetLock(CDataSetLock&& other) noexcept;
    CDataSetLock& operator=(CDataSetLock&& other) noexcept;

    // Takes the lock of the data file at path (CP932; the file itself need not
    // exist yet). A lock taken before is released first. Taken in place of a
    // stale lock that named another process of this host, owner names that
    // process (gone set); else a take leaves owner empty.
    DataSetLockResult Take(const char* path, stLockOwner* owner);
    // As Take, but a lock of another host that names seen (as a Take found it,
    // mayTakeOver set) and that no program holds here is replaced by this
    // program's. Any other lock is judged as Take judges it.
    DataSetLockResult TakeOver(const char* path, const stLockOwner& seen, stLockOwner* owner);
    // The lock file goes (with this process's last take of it).
    void Release();
    bool Held() const { return !m_lockPath.empty(); }
    // Native path of the lock file while held.
    const std::string& LockPath() const { return m_lockPath; }

private:
    DataSetLockResult TakeLock(const char* path, const stLockOwner* replace, stLockOwner* owner);
    std::string m_lockPath;
};

// What the lock file's name adds to the data file's.
constexpr char DATA_SET_LOCK_SUFFIX[] = ".~lock";

// The lock file of the data file at path (CP932): native, "" when the links of
// path loop or its folder is missing.
std::string DataSetLockPath(const char* path);
// The owner named in the lock file at native path (empty host when there is
// none or it holds no lock record).
stLockOwner ReadLockOwner(const std::string& lockPath);
// Whether the lock file at native lockPath keeps its data set from this
// program, as Take would judge it: a running program of this host or any
// program of another host has it (or it is a lock file this program may not
// read). No lock file, a stale one and a lock this process holds do not.
bool DataSetLockHeldElsewhere(const std::string& lockPath);
