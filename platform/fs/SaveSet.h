#pragma once
// All-or-nothing saves of a set of files that belong together (a data file and
// its companions). Each file of the set is written to a temporary file beside
// its target; Commit makes every temporary file durable (fsync) and only then
// puts all of them in place. When any write or any step of the commit fails,
// nothing is replaced: the temporary files go and the old files stay as they
// were. A program killed during a commit leaves a journal beside the files;
// CleanUpSaveLeftovers, run when a data set of that folder is opened, completes
// the commit (or finishes undoing it) and removes temporary files of saves no
// running program is making.
//
//   CSaveSet set;
//   const char* temp = set.Add("/data/site.TRI");     // write the new file there
//   ... any writer: kfopen(temp, "wb"), CFile, CopyFile(work, temp, FALSE) ...
//   if (write failed) set.Fail();
//   set.Remove("/data/site.BND");                     // a companion with nothing to hold
//   if (!set.Commit()) ...                            // FailedTarget() names the file
//
// Names are CP932 and found as ResolvePath finds them (any case), so a target
// keeps the spelling it has on disk. A target that is a symbolic link is written
// through: the file the link names (at the end of a chain of links; it may not
// exist yet) is replaced, beside it, and the link stays. A link loop, a missing
// folder, a folder, a special file (FIFO, device, socket) or a read-only file as
// a target fails the set. A replaced file keeps its permission bits; a new one
// gets those of a file the program creates (0666 less the umask).
//
// Temporary names are "<target>.~save.<process stamp>.<random>", the journal
// "<first target>.~save.<stamp>.<random>.set", backups of the old files during a
// commit the temporary name + ".old". A set whose targets lie in several
// folders (through links) has a journal in each; the one of the first target's
// folder decides, so the open of the data set's folder finishes the whole set.

#include <string>
#include <vector>

struct stat;

// One file of a save set, as the set and its journal record it.
struct stSaveSetEntry {
    std::string folder;      // canonical native folder of the target
    std::string name;        // target file name (native) in that folder
    bool remove = false;     // removed rather than replaced
    bool hadTarget = false;  // the target existed when the commit began
    unsigned mode = 0;       // permission bits the new file gets
};

class CSaveSet {
public:
    CSaveSet();
    // A set not committed (or one whose commit failed) leaves nothing of itself.
    ~CSaveSet();
    CSaveSet(const CSaveSet&) = delete;
    CSaveSet& operator=(const CSaveSet&) = delete;

    // Joins target to the set and returns the CP932 path of a new, empty
    // temporary file beside it, for the caller to write and close before Commit.
    // Adding a target again gives its temporary file again (emptied). Null when
    // the target cannot be replaced or the temporary file cannot be made: the
    // set has then failed (FailedTarget, FailedError).
    const char* Add(const char* target);
    // The target is removed at Commit, when it exists (a companion that has
    // nothing to hold any more). False when the set failed by it.
    bool Remove(const char* target);
    // A writer of the set failed: Commit will replace nothing.
    void Fail();
    bool Failed() const { return m_failed; }

    // Puts the whole new set in place. True when every target now holds its new
    // file (and every removed one is gone); false when nothing changed, every
    // temporary file is gone and the old files are as they were. (Should the
    // system refuse to put an old file back after a failed rename, it stays
    // beside its target with the journal, and CleanUpSaveLeftovers finishes.)
    bool Commit();

    // After a failure: the target at fault (CP932; empty when the caller failed
    // the set) and the errno of what failed.
    const char* FailedTarget() const { return m_failedTarget.c_str(); }
    int FailedError() const { return m_failedError; }

private:
    bool FailWith(const char* target, int error);
    stSaveSetEntry* Find(const std::string& folder, const std::string& name);
    void Undo();
    bool Step(bool isRename);

    std::string m_tag;          // "<stamp>.<random>", shared by the set's names
    std::vector<stSaveSetEntry> m_entries;
    std::string m_returned;     // the CP932 path Add returned last
    std::string m_failedTarget;
    int m_failedError = 0;
    bool m_failed = false;
    bool m_leaveFiles = false;  // a simulated kill, or an undo that could not finish: the files stay
    int m_steps = 0;            // changes on disk a commit has begun
    int m_renames = 0;
};

// The native path a save of target (CP932) writes: the file as ResolvePath finds
// it, links followed as a set follows them, its folder in canonical form. ""
// with errno set when the links loop or the folder is not there.
std::string SaveTargetPath(const char* targetCp932);
// The status of the file at a native path (a SaveTargetPath), links followed,
// as stat gives it: 0, or -1 with errno. Under SimulateTwoSecondFileTimes
// (FsTestSwitches.h) its times are those a file system keeping two-second
// times gives.
int SaveTargetStatus(const std::string& native, struct stat* st);

// Completes or undoes a commit that was cut short in folder (CP932), and removes
// the temporary files of saves there that no running program is making. Returns
// the number of leftover files dealt with. Called when a data set of the folder
// is opened; the layer never calls it on its own.
int CleanUpSaveLeftovers(const char* folderCp932);
// Whether a running program other than this one is putting the files of a save
// set whose first file is the one at path (CP932) in place now: its journal lies
// beside it. A reader of the set's files may then find some of them old and some
// new.
bool SaveCommitUnderway(const char* pathCp932);
