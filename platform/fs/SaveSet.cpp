// All-or-nothing saves: temporary files beside their targets, a journal while
// the targets are replaced, and the recovery of a commit a killed program left.
//
// A commit runs in this order, each step durable before the next:
//   1. every temporary file gets its permission bits and is fsynced;
//   2. per folder of the set a journal "<first>.~save.<tag>.set" names every
//      file of the set and the state "commit" (written beside, fsynced, renamed
//      into place); the journal of the first target's folder, the primary, is
//      written last: from then on the commit is made;
//   3. per target: the old file is kept as "<temp>.old" (a hard link, or the file
//      renamed aside where links are not possible), then the temporary file is
//      renamed onto the target (or, for a removal, the target goes);
//   4. the folders are fsynced, the backups, the primary and then the other
//      journals removed.
// A failure in step 3 rewrites the primary to "undo", puts every backup back and
// removes what is new. Whoever finds a journal of a process that is gone finishes
// its work as the primary says: "commit" rolls forward (every temporary file
// still there is renamed onto its target), "undo" rolls back. A journal without
// its primary belongs to a commit that was not made or is finished: its files
// are removed. Before the journals exist a cut-short save has changed no target,
// so its temporary files are simply removed.
//
// Most sets lie in one folder and have one journal, which names its files by
// name alone. Links can put targets in several folders: a journal then names
// the files of other folders by absolute path, and such a journal is honoured
// only when it belongs to the user who finds it.

#include "SaveSet.h"

#include "DataSetLock.h"
#include "FsInternal.h"
#include "FsTestSwitches.h"
#include "Path.h"
#include "platform/text/Cp932.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMark[] = ".~save.";             // between a target's name and the set's tag
constexpr char kBackup[] = ".old";
constexpr char kJournal[] = ".set";
constexpr char kJournalNew[] = ".set.new";
constexpr char kJournalHead[] = "terrava save set 1";
constexpr char kCommitting[] = "commit";
constexpr char kUndoing[] = "undo";
constexpr size_t kTokenDigits = 8;
constexpr size_t kJournalMaxBytes = 1 << 20;

int g_renameFailure = 0;   // test switches of FsTestSwitches.h
int g_killBefore = 0;
bool g_twoSecondTimes = false;   // SimulateTwoSecondFileTimes

std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string PathOf(const stSaveSetEntry& e) { return Join(e.folder, e.name); }

std::string TempOf(const stSaveSetEntry& e, const std::string& tag) { return PathOf(e) + kMark + tag; }

std::string NewJournalOf(const std::string& journal)
{
    return journal.substr(0, journal.size() - (sizeof(kJournal) - 1)) + kJournalNew;
}

// The folders of a set, the first target's first.
std::vector<std::string> FoldersOf(const std::vector<stSaveSetEntry>& entries)
{
    std::vector<std::string> folders;
    for (const stSaveSetEntry& e : entries) {
        bool seen = false;
        for (const std::string& f : folders) seen = seen || f == e.folder;
        if (!seen) folders.push_back(e.folder);
    }
    return folders;
}

// The journal of a set in folder: named after the set's first file there.
std::string JournalIn(const std::string& folder, const std::vector<stSaveSetEntry>& entries, const std::string& tag)
{
    for (const stSaveSetEntry& e : entries)
        if (e.folder == folder) return TempOf(e, tag) + kJournal;
    return std::string();
}

std::string PrimaryJournal(const std::vector<stSaveSetEntry>& entries, const std::string& tag)
{
    return entries.empty() ? std::string() : TempOf(entries.front(), tag) + kJournal;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// fsync of a folder, so that the names changed in it are on disk.
bool SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = fsync(fd) == 0 || errno == EINVAL;
    close(fd);
    return ok;
}

void SyncFolders(const std::vector<stSaveSetEntry>& entries)
{
    for (const std::string& folder : FoldersOf(entries)) SyncFolder(folder);
}

// 0 when path may be replaced or removed by a save (hadTarget and mode filled
// when it exists), else the errno that says why not. Links are followed before.
int CheckTarget(const std::string& path, bool* hadTarget, unsigned* mode)
{
    struct stat st;
    *hadTarget = false;
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    if ((st.st_mode & S_IWUSR) == 0) return EACCES;
    *hadTarget = true;
    *mode = st.st_mode & 07777;
    return 0;
}

// The journal of a set as it lies in folder: a head line, the state line, then
// each file as its kind ('R' replaced, 'D' removed), '1' or '0' for whether it
// existed, and its name (absolute for a file of another folder), ended by a
// zero byte (names may hold any other byte).
std::string JournalText(const char* state, const std::string& folder, const std::vector<stSaveSetEntry>& entries)
{
    std::string text = std::string(kJournalHead) + "\n" + state + "\n";
    for (const stSaveSetEntry& e : entries) {
        text += e.remove ? 'D' : 'R';
        text += e.hadTarget ? '1' : '0';
        text += e.folder == folder ? e.name : PathOf(e);
        text += '\0';
    }
    return text;
}

// An absolute path without "." or ".." parts and without empty ones.
bool PlainAbsolute(const std::string& path)
{
    if (path.size() < 2 || path[0] != '/' || path.back() == '/') return false;
    for (size_t at = 1; at < path.size();) {
        const size_t end = std::min(path.find('/', at), path.size());
        const std::string part = path.substr(at, end - at);
        if (part.empty() || part == "." || part == "..") return false;
        at = end + 1;
    }
    return true;
}

// The files of a journal lying in folder. absolute is set when it names a file
// of another folder.
bool ParseJournal(const std::string& text, const std::string& folder, std::string* state,
                  std::vector<stSaveSetEntry>* entries, bool* absolute)
{
    *absolute = false;
    const size_t head = text.find('\n');
    if (head == std::string::npos || text.compare(0, head, kJournalHead) != 0) return false;
    const size_t line = text.find('\n', head + 1);
    if (line == std::string::npos) return false;
    *state = text.substr(head + 1, line - head - 1);
    if (*state != kCommitting && *state != kUndoing) return false;
    for (size_t at = line + 1; at < text.size();) {
        const size_t end = text.find('\0', at);
        if (end == std::string::npos || end - at < 3) return false;
        stSaveSetEntry e;
        const char kind = text[at], had = text[at + 1];
        const std::string name = text.substr(at + 2, end - at - 2);
        if ((kind != 'R' && kind != 'D') || (had != '0' && had != '1')) return false;
        if (name.find('/') == std::string::npos) {
            if (name == "." || name == "..") return false;
            e.folder = folder;
            e.name = name;
        } else {
            // A relative path never reaches out of the folder; an absolute one is
            // checked with the journal's owner.
            if (!PlainAbsolute(name)) return false;
            e.folder = fsdetail::ParentOf(name);
            e.name = name.substr(name.rfind('/') + 1);
            *absolute = true;
        }
        e.remove = kind == 'D';
        e.hadTarget = had == '1';
        entries->push_back(std::move(e));
        at = end + 1;
    }
    return !entries->empty();
}

// Writes the journal beside its place, makes it durable, and renames it there.
bool WriteJournal(const std::string& path, const std::string& text)
{
    const std::string fresh = NewJournalOf(path);
    const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = fsdetail::WriteAll(fd, text.data(), text.size(), 0) == text.size() && fsync(fd) == 0;
    const int err = errno;
    ok = close(fd) == 0 && ok;
    if (ok && rename(fresh.c_str(), path.c_str()) == 0) return SyncFolder(fsdetail::ParentOf(path));
    unlink(fresh.c_str());
    errno = ok ? errno : err;
    return false;
}

bool ReadJournal(const std::string& path, std::string* text, uid_t* owner)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= kJournalMaxBytes;
    if (ok) {
        *owner = st.st_uid;
        text->resize(static_cast<size_t>(st.st_size));
        ok = pread(fd, text->data(), text->size(), 0) == st.st_size;
    }
    close(fd);
    return ok;
}

// The journal at path read and checked; false when it cannot be trusted.
bool LoadJournal(const std::string& path, std::string* state, std::vector<stSaveSetEntry>* entries)
{
    std::string text;
    uid_t owner = 0;
    bool absolute = false;
    if (!ReadJournal(path, &text, &owner) ||
        !ParseJournal(text, fsdetail::ParentOf(path), state, entries, &absolute))
        return false;
    return !absolute || owner == geteuid();
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Every file of a set ends up as it was before the commit: backups go back over
// their targets, targets that did not exist before and were put in place go.
// False when a backup could not go back (it stays, with the journal).
bool UndoEntries(const std::string& tag, const std::vector<stSaveSetEntry>& entries)
{
    bool all = true;
    for (const stSaveSetEntry& e : entries) {
        const std::string target = PathOf(e), temp = TempOf(e, tag);
        const std::string backup = temp + kBackup;
        if (Exists(backup)) {
            if (rename(backup.c_str(), target.c_str()) != 0) {
                all = false;
                continue;
            }
            // A backup linked to the target itself is still there after the rename.
            if (Exists(backup) && SameFile(backup, target)) unlink(backup.c_str());
        } else if (!e.hadTarget && !e.remove && !Exists(temp)) {
            unlink(target.c_str());
        }
    }
    return all;
}

// Every file of a set ends up new: temporary files still there go onto their
// targets, removed targets go. False when a temporary file could not go.
bool RedoEntries(const std::string& tag, const std::vector<stSaveSetEntry>& entries)
{
    bool all = true;
    for (const stSaveSetEntry& e : entries) {
        const std::string target = PathOf(e), temp = TempOf(e, tag);
        if (e.remove)
            unlink(target.c_str());
        else if (Exists(temp) && rename(temp.c_str(), target.c_str()) != 0)
            all = false;
    }
    return all;
}

// Temporary files, backups and journals of a set, whatever of them is there:
// the primary journal before the others, so that a journal left without its
// primary never has work to do.
void RemoveSetFiles(const std::string& tag, const std::vector<stSaveSetEntry>& entries)
{
    if (entries.empty()) return;
    for (const stSaveSetEntry& e : entries) {
        const std::string temp = TempOf(e, tag);
        unlink(temp.c_str());
        unlink((temp + kBackup).c_str());
    }
    SyncFolders(entries);
    for (const std::string& folder : FoldersOf(entries)) {
        const std::string journal = JournalIn(folder, entries, tag);
        unlink(journal.c_str());
        unlink(NewJournalOf(journal).c_str());
        SyncFolder(folder);
    }
}

std::string OwnStamp()
{
    const std::string stamp = fsdetail::ProcessStamp(getpid());
    return stamp.empty() ? std::to_string(getpid()) : stamp;
}

// True while the process a tag's stamp names is still running (its save may
// be under way). Our own leftovers are never in progress when a folder is opened.
bool SaverRunning(const std::string& stamp)
{
    if (stamp == OwnStamp()) return false;
    const long pid = std::atol(stamp.c_str());   // not file data: a process stamp this program made
    if (pid <= 0) return false;
    // A stamp without the start time names the process by its id alone.
    return fsdetail::ProcessRuns(pid, stamp.find('-') != std::string::npos ? stamp : std::string());
}

// Whether the data set of one of targets (native) is another program's now: the
// lock beside it names a running program of this host or one of another host.
// Such a program's save may be under way though its stamp names no process
// running here (that of another host on a shared folder never does).
bool SetHeldElsewhere(const std::vector<std::string>& targets)
{
    for (const std::string& target : targets)
        if (DataSetLockHeldElsewhere(target + DATA_SET_LOCK_SUFFIX)) return true;
    return false;
}

// A name of a save-set file: the target's name, the mark, the stamp, the random
// token and one of the suffixes. False for any other name.
bool ParseSetFileName(const std::string& name, std::string* target, std::string* stamp, std::string* tag,
                      std::string* suffix)
{
    const size_t mark = name.rfind(kMark);
    if (mark == std::string::npos || mark == 0) return false;
    const size_t from = mark + sizeof(kMark) - 1;
    size_t p = from;
    auto digits = [&] {
        const size_t start = p;
        while (p < name.size() && name[p] >= '0' && name[p] <= '9') ++p;
        return p > start;
    };
    if (!digits()) return false;
    if (p < name.size() && name[p] == '-') {
        ++p;
        if (!digits()) return false;
    }
    *stamp = name.substr(from, p - from);
    if (p >= name.size() || name[p] != '.') return false;
    const size_t token = ++p;
    while (p < name.size() && std::isxdigit(static_cast<unsigned char>(name[p]))) ++p;
    if (p - token != kTokenDigits) return false;
    *tag = name.substr(from, p - from);
    *suffix = name.substr(p);
    if (!suffix->empty() && *suffix != kBackup && *suffix != kJournal && *suffix != kJournalNew) return false;
    *target = name.substr(0, mark);
    return true;
}

// Finishes the set of the journal at path: what its primary says is done and
// every file of the set goes. False when the journal cannot be trusted or the
// work could not be finished (tried again at the next open).
bool FinishSet(const std::string& path, const std::string& tag)
{
    std::string state;
    std::vector<stSaveSetEntry> entries;
    if (!LoadJournal(path, &state, &entries)) return false;
    const std::string primary = PrimaryJournal(entries, tag);
    if (primary != path) {
        // The commit was not made, or it is finished: nothing to put in place.
        if (!Exists(primary)) {
            RemoveSetFiles(tag, entries);
            return true;
        }
        entries.clear();
        if (!LoadJournal(primary, &state, &entries) || PrimaryJournal(entries, tag) != primary) return false;
    }
    const bool done = state == kCommitting ? RedoEntries(tag, entries) : UndoEntries(tag, entries);
    SyncFolders(entries);
    if (!done) return false;
    RemoveSetFiles(tag, entries);
    return true;
}

} // namespace

// ---- Test switches ----------------------------------------------------------

void SimulateSaveRenameFailure(int nth) { g_renameFailure = nth; }
void SimulateSaveKilledBefore(int step) { g_killBefore = step; }

void SimulateTwoSecondFileTimes(bool on) { g_twoSecondTimes = on; }

// ---- Where a save writes ---------------------------------------------------------

std::string SaveTargetPath(const char* targetCp932)
{
    if (!targetCp932 || !*targetCp932) {
        errno = EINVAL;
        return std::string();
    }
    std::string folder, name;
    if (const int error = fsdetail::FollowLinks(ResolvePath(targetCp932), &folder, &name)) {
        errno = error;
        return std::string();
    }
    return Join(folder, name);
}

int SaveTargetStatus(const std::string& native, struct stat* st)
{
    if (stat(native.c_str(), st) != 0) return -1;
    if (g_twoSecondTimes) {
        // As FAT keeps them: the modification time in even seconds, and no change
        // time of its own (the modification time stands for it).
        st->st_mtim.tv_sec -= st->st_mtim.tv_sec % 2;
        st->st_mtim.tv_nsec = 0;
        st->st_ctim = st->st_mtim;
    }
    return 0;
}

// ---- The set ------------------------------------------------------------------

CSaveSet::CSaveSet()
{
    char token[kTokenDigits + 1];
    std::snprintf(token, sizeof(token), "%08x", static_cast<unsigned>(fsdetail::RandomBits()));
    m_tag = OwnStamp() + "." + token;
}

CSaveSet::~CSaveSet()
{
    if (!m_leaveFiles && !m_entries.empty()) RemoveSetFiles(m_tag, m_entries);
}

bool CSaveSet::FailWith(const char* target, int error)
{
    if (!m_failed || m_failedTarget.empty()) {
        m_failedTarget = target ? target : "";
        m_failedError = error;
    }
    m_failed = true;
    return false;
}

stSaveSetEntry* CSaveSet::Find(const std::string& folder, const std::string& name)
{
    for (stSaveSetEntry& e : m_entries)
        if (e.folder == folder && e.name == name) return &e;
    m_entries.push_back({});
    m_entries.back().folder = folder;
    m_entries.back().name = name;
    return &m_entries.back();
}

void CSaveSet::Fail() { m_failed = true; }

const char* CSaveSet::Add(const char* target)
{
    if (m_failed || !target || !*target) return FailWith(target, EINVAL), nullptr;
    std::string folder, name;
    if (const int error = fsdetail::FollowLinks(ResolvePath(target), &folder, &name))
        return FailWith(target, error), nullptr;
    bool had = false;
    unsigned mode = 0;
    if (const int refused = CheckTarget(Join(folder, name), &had, &mode)) return FailWith(target, refused), nullptr;

    stSaveSetEntry* e = Find(folder, name);
    const bool first = !e->remove && e->mode == 0;
    e->remove = false;
    const std::string temp = TempOf(*e, m_tag);
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | (first ? O_EXCL : 0),
                        0666);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        const int err = errno;
        if (fd >= 0) close(fd);
        return FailWith(target, err), nullptr;
    }
    close(fd);
    e->mode = had && mode ? mode : (st.st_mode & 07777);
    if (e->mode == 0) e->mode = S_IRUSR | S_IWUSR;
    m_returned = Utf8ToCp932(temp);
    return m_returned.c_str();
}

bool CSaveSet::Remove(const char* target)
{
    if (m_failed || !target || !*target) return FailWith(target, EINVAL);
    std::string folder, name;
    if (const int error = fsdetail::FollowLinks(ResolvePath(target), &folder, &name)) return FailWith(target, error);
    bool had = false;
    unsigned mode = 0;
    if (const int refused = CheckTarget(Join(folder, name), &had, &mode)) return FailWith(target, refused);
    stSaveSetEntry* e = Find(folder, name);
    if (!e->remove) unlink(TempOf(*e, m_tag).c_str());
    e->remove = true;
    return true;
}

bool CSaveSet::Step(bool isRename)
{
    if (g_killBefore > 0 && ++m_steps >= g_killBefore) {
        m_leaveFiles = true;
        return false;
    }
    if (isRename && ++m_renames == g_renameFailure) {
        errno = EIO;
        return false;
    }
    return true;
}

void CSaveSet::Undo()
{
    const std::string primary = PrimaryJournal(m_entries, m_tag);
    WriteJournal(primary, JournalText(kUndoing, m_entries.front().folder, m_entries));
    // An old file that cannot go back stays beside its target with the journal,
    // for the next open to put back.
    if (!UndoEntries(m_tag, m_entries)) m_leaveFiles = true;
    SyncFolders(m_entries);
}

bool CSaveSet::Commit()
{
    if (m_failed) {
        RemoveSetFiles(m_tag, m_entries);
        m_entries.clear();
        return false;
    }
    if (m_entries.empty()) return true;
    // A failure before any target changed only removes the new files; one while
    // the targets are replaced first puts the old files back.
    auto fail = [this](const stSaveSetEntry& e, int error) {
        if (m_leaveFiles) return false;
        FailWith(Utf8ToCp932(PathOf(e)).c_str(), error);
        RemoveSetFiles(m_tag, m_entries);
        m_entries.clear();
        return false;
    };
    auto undo = [this, &fail](const stSaveSetEntry& e) {
        const int error = errno;
        if (m_leaveFiles) return false;
        Undo();
        if (m_leaveFiles) return FailWith(Utf8ToCp932(PathOf(e)).c_str(), error);
        return fail(e, error);
    };

    // 1. The new files durable, with the permission bits of the files they replace.
    for (stSaveSetEntry& e : m_entries) {
        if (e.remove) continue;
        const std::string temp = TempOf(e, m_tag);
        const int fd = open(temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        struct stat st;
        const bool ok = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                        fchmod(fd, static_cast<mode_t>(e.mode)) == 0 && fsync(fd) == 0;
        const int err = errno;
        if (fd >= 0) close(fd);
        if (!ok) return fail(e, err);
    }
    // 2. The targets still replaceable, and which of them exist now.
    for (stSaveSetEntry& e : m_entries) {
        unsigned mode = e.mode;
        if (const int refused = CheckTarget(PathOf(e), &e.hadTarget, &mode)) return fail(e, refused);
    }
    // 3. The journals, the primary last, then each target in turn.
    const std::vector<std::string> folders = FoldersOf(m_entries);
    for (size_t k = folders.size(); k-- > 0;) {
        const std::string journal = JournalIn(folders[k], m_entries, m_tag);
        if (!Step(false) || !WriteJournal(journal, JournalText(kCommitting, folders[k], m_entries)))
            return fail(m_entries[0], errno);
    }
    for (const stSaveSetEntry& e : m_entries) {
        const std::string target = PathOf(e), temp = TempOf(e, m_tag);
        const std::string backup = temp + kBackup;
        if (e.hadTarget && (!Step(true) || (link(target.c_str(), backup.c_str()) != 0 &&
                                            rename(target.c_str(), backup.c_str()) != 0)))
            return undo(e);
        if (!e.remove) {
            if (!Step(true) || rename(temp.c_str(), target.c_str()) != 0) return undo(e);
        } else if (e.hadTarget) {
            if (!Step(false)) return false;
            unlink(target.c_str());
        }
    }
    // 4. The new names durable; backups and journals go.
    SyncFolders(m_entries);
    if (!Step(false)) return false;
    RemoveSetFiles(m_tag, m_entries);
    m_entries.clear();
    return true;
}

// ---- Leftovers ------------------------------------------------------------------

namespace {

// The native folder (CP932) names, as the journals of other folders name it;
// "" when it is not there.
std::string CanonicalFolder(const char* folderCp932)
{
    const std::string named = folderCp932 && *folderCp932 ? ResolveExistingPath(folderCp932) : std::string();
    if (named.empty()) return named;
    char* real = realpath(named.c_str(), nullptr);
    const std::string folder = real ? real : named;
    std::free(real);
    return folder;
}

} // namespace

bool SaveCommitUnderway(const char* pathCp932)
{
    const std::string native = pathCp932 && *pathCp932 ? SaveTargetPath(pathCp932) : std::string();
    const size_t slash = native.rfind('/');
    if (slash == std::string::npos) return false;
    const std::string folder = native.substr(0, slash + 1), name = native.substr(slash + 1);
    DIR* d = opendir(folder.c_str());
    if (!d) return false;
    bool underway = false;
    while (const dirent* entry = readdir(d)) {
        std::string target, stamp, tag, suffix;
        if (ParseSetFileName(entry->d_name, &target, &stamp, &tag, &suffix) && target == name &&
            (suffix == kJournal || suffix == kJournalNew) &&
            (SaverRunning(stamp) || SetHeldElsewhere({native}))) {
            underway = true;
            break;
        }
    }
    closedir(d);
    return underway;
}

int CleanUpSaveLeftovers(const char* folderCp932)
{
    const std::string folder = CanonicalFolder(folderCp932);
    DIR* d = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!d) return 0;
    struct Group {
        std::string stamp;
        std::vector<std::string> files;
        std::string journal;
        std::vector<std::string> targets;   // native, of the files here
    };
    std::map<std::string, Group> groups;
    while (const dirent* entry = readdir(d)) {
        std::string target, stamp, tag, suffix;
        const std::string name = entry->d_name;
        if (!ParseSetFileName(name, &target, &stamp, &tag, &suffix)) continue;
        Group& g = groups[tag];
        g.stamp = stamp;
        g.files.push_back(name);
        g.targets.push_back(Join(folder, target));
        if (suffix == kJournal) g.journal = name;
    }
    closedir(d);

    int handled = 0;
    for (auto& [tag, g] : groups) {
        if (SaverRunning(g.stamp)) continue;
        // A set whose data set another program has is left to it; the files of
        // other folders a journal names count too.
        std::vector<std::string> targets = g.targets;
        std::string state;
        std::vector<stSaveSetEntry> entries;
        if (!g.journal.empty() && LoadJournal(Join(folder, g.journal), &state, &entries))
            for (const stSaveSetEntry& e : entries) targets.push_back(PathOf(e));
        if (SetHeldElsewhere(targets)) continue;
        // A journal that cannot be trusted leaves its files alone: they may be all there is.
        if (!g.journal.empty() && !FinishSet(Join(folder, g.journal), tag)) continue;
        for (const std::string& name : g.files) {
            const std::string path = Join(folder, name);
            if (!Exists(path)) {
                ++handled;
                continue;
            }
            // A backup without its journal: the target comes back when it is missing.
            std::string target, stamp, t, suffix;
            ParseSetFileName(name, &target, &stamp, &t, &suffix);
            if (suffix == kBackup && g.journal.empty() && !Exists(Join(folder, target))) {
                if (rename(path.c_str(), Join(folder, target).c_str()) == 0) ++handled;
                continue;
            }
            if (unlink(path.c_str()) == 0) ++handled;
        }
        SyncFolder(folder);
    }
    return handled;
}
