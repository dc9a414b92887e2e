// All-or-nothing saves: temporary files beside their targets, a journal while
// the targets are replaced, and the recovery of a commit a killed program left.
//
// A commit runs in this order, each step durable before the next:
//   1. every temporary file gets its permission bits and is fsynced;
//   2. the journal "<first>.~save.<tag>.set" names every file of the set and the
//      state "commit" (written beside, fsynced, renamed into place);
//   3. per target: the old file is kept as "<temp>.old" (a hard link, or the file
//      renamed aside where links are not possible), then the temporary file is
//      renamed onto the target (or, for a removal, the target goes);
//   4. the folder is fsynced, the backups and the journal removed.
// A failure in step 3 rewrites the journal to "undo", puts every backup back and
// removes what is new. Whoever finds a journal of a process that is gone finishes
// its work: "commit" rolls forward (every temporary file still there is renamed
// onto its target), "undo" rolls back. Before the journal exists a cut-short
// save has changed no target, so its temporary files are simply removed.

#include "SaveSet.h"

#include "FsInternal.h"
#include "FsTestSwitches.h"
#include "Path.h"
#include "platform/text/Cp932.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <signal.h>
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

std::string Join(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string TempOf(const std::string& folder, const std::string& name, const std::string& tag)
{
    return Join(folder, name + kMark + tag);
}

std::string JournalOf(const std::string& folder, const std::vector<stSaveSetEntry>& entries, const std::string& tag)
{
    return TempOf(folder, entries.front().name, tag) + kJournal;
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

// 0 when path may be replaced or removed by a save (hadTarget and mode filled
// when it exists), else the errno that says why not.
int CheckTarget(const std::string& path, bool* hadTarget, unsigned* mode)
{
    struct stat st;
    *hadTarget = false;
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return EINVAL;
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return EACCES;
    *hadTarget = true;
    if (S_ISREG(st.st_mode)) *mode = st.st_mode & 07777;
    return 0;
}

// The journal of a set: a head line, the state line, then each file as its kind
// ('R' replaced, 'D' removed), '1' or '0' for whether it existed, and its name,
// ended by a zero byte (names may hold any other byte).
std::string JournalText(const char* state, const std::vector<stSaveSetEntry>& entries)
{
    std::string text = std::string(kJournalHead) + "\n" + state + "\n";
    for (const stSaveSetEntry& e : entries) {
        text += e.remove ? 'D' : 'R';
        text += e.hadTarget ? '1' : '0';
        text += e.name;
        text += '\0';
    }
    return text;
}

bool ParseJournal(const std::string& text, std::string* state, std::vector<stSaveSetEntry>* entries)
{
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
        e.name = text.substr(at + 2, end - at - 2);
        if ((kind != 'R' && kind != 'D') || (had != '0' && had != '1')) return false;
        // Only names in the journal's own folder: a journal never reaches elsewhere.
        if (e.name.find('/') != std::string::npos || e.name == "." || e.name == "..") return false;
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
    const std::string fresh = path.substr(0, path.size() - (sizeof(kJournal) - 1)) + kJournalNew;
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

bool ReadJournal(const std::string& path, std::string* text)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<size_t>(st.st_size) <= kJournalMaxBytes;
    if (ok) {
        text->resize(static_cast<size_t>(st.st_size));
        ok = pread(fd, text->data(), text->size(), 0) == st.st_size;
    }
    close(fd);
    return ok;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Every file of a set ends up as it was before the commit: backups go back over
// their targets, targets that did not exist before and were put in place go.
// False when a backup could not go back (it stays, with the journal).
bool UndoEntries(const std::string& folder, const std::string& tag, const std::vector<stSaveSetEntry>& entries)
{
    bool all = true;
    for (const stSaveSetEntry& e : entries) {
        const std::string target = Join(folder, e.name), temp = TempOf(folder, e.name, tag);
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
bool RedoEntries(const std::string& folder, const std::string& tag, const std::vector<stSaveSetEntry>& entries)
{
    bool all = true;
    for (const stSaveSetEntry& e : entries) {
        const std::string target = Join(folder, e.name), temp = TempOf(folder, e.name, tag);
        if (e.remove)
            unlink(target.c_str());
        else if (Exists(temp) && rename(temp.c_str(), target.c_str()) != 0)
            all = false;
    }
    return all;
}

// Temporary files, backups and the journal of a set, whatever of them is there.
void RemoveSetFiles(const std::string& folder, const std::string& tag, const std::vector<stSaveSetEntry>& entries)
{
    for (const stSaveSetEntry& e : entries) {
        const std::string temp = TempOf(folder, e.name, tag);
        unlink(temp.c_str());
        unlink((temp + kBackup).c_str());
    }
    if (!entries.empty()) {
        const std::string journal = JournalOf(folder, entries, tag);
        unlink(journal.c_str());
        unlink((journal.substr(0, journal.size() - (sizeof(kJournal) - 1)) + kJournalNew).c_str());
    }
    SyncFolder(folder);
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
    const long pid = std::atol(stamp.c_str());
    if (pid <= 0) return false;
    const bool withStart = stamp.find('-') != std::string::npos;
    const std::string now = fsdetail::ProcessStamp(pid);
    if (withStart && !fsdetail::ProcessStamp(getpid()).empty()) return now == stamp;
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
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

} // namespace

// ---- Test switches ----------------------------------------------------------

void SimulateSaveRenameFailure(int nth) { g_renameFailure = nth; }
void SimulateSaveKilledBefore(int step) { g_killBefore = step; }

// ---- The set ------------------------------------------------------------------

CSaveSet::CSaveSet()
{
    char token[kTokenDigits + 1];
    std::snprintf(token, sizeof(token), "%08x", static_cast<unsigned>(fsdetail::RandomBits()));
    m_tag = OwnStamp() + "." + token;
}

CSaveSet::~CSaveSet()
{
    if (!m_leaveFiles && !m_entries.empty()) RemoveSetFiles(m_folder, m_tag, m_entries);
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

bool CSaveSet::CheckFolder(const std::string& native)
{
    const std::string folder = fsdetail::ParentOf(native);
    if (m_folder.empty()) m_folder = folder;
    return folder == m_folder;
}

stSaveSetEntry* CSaveSet::Find(const std::string& name)
{
    for (stSaveSetEntry& e : m_entries)
        if (e.name == name) return &e;
    m_entries.push_back({});
    m_entries.back().name = name;
    return &m_entries.back();
}

void CSaveSet::Fail() { m_failed = true; }

const char* CSaveSet::Add(const char* target)
{
    if (m_failed || !target || !*target) return FailWith(target, EINVAL), nullptr;
    const std::string native = ResolvePath(target);
    if (!CheckFolder(native)) return FailWith(target, EXDEV), nullptr;
    const std::string name = native.substr(native.rfind('/') + 1);
    bool had = false;
    unsigned mode = 0;
    if (const int refused = CheckTarget(native, &had, &mode)) return FailWith(target, refused), nullptr;

    stSaveSetEntry* e = Find(name);
    const bool first = !e->remove && e->mode == 0;
    e->remove = false;
    const std::string temp = TempOf(m_folder, name, m_tag);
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
    const std::string native = ResolvePath(target);
    if (!CheckFolder(native)) return FailWith(target, EXDEV);
    bool had = false;
    unsigned mode = 0;
    if (const int refused = CheckTarget(native, &had, &mode)) return FailWith(target, refused);
    stSaveSetEntry* e = Find(native.substr(native.rfind('/') + 1));
    if (!e->remove) unlink(TempOf(m_folder, e->name, m_tag).c_str());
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
    WriteJournal(JournalOf(m_folder, m_entries, m_tag), JournalText(kUndoing, m_entries));
    // An old file that cannot go back stays beside its target with the journal,
    // for the next open to put back.
    if (!UndoEntries(m_folder, m_tag, m_entries)) m_leaveFiles = true;
    SyncFolder(m_folder);
}

bool CSaveSet::Commit()
{
    if (m_failed) {
        RemoveSetFiles(m_folder, m_tag, m_entries);
        m_entries.clear();
        return false;
    }
    if (m_entries.empty()) return true;
    // A failure before any target changed only removes the new files; one while
    // the targets are replaced first puts the old files back.
    auto fail = [this](const stSaveSetEntry& e, int error) {
        if (m_leaveFiles) return false;
        FailWith(Utf8ToCp932(Join(m_folder, e.name)).c_str(), error);
        RemoveSetFiles(m_folder, m_tag, m_entries);
        m_entries.clear();
        return false;
    };
    auto undo = [this, &fail](const stSaveSetEntry& e) {
        const int error = errno;
        if (m_leaveFiles) return false;
        Undo();
        if (m_leaveFiles) return FailWith(Utf8ToCp932(Join(m_folder, e.name)).c_str(), error);
        return fail(e, error);
    };

    // 1. The new files durable, with the permission bits of the files they replace.
    for (stSaveSetEntry& e : m_entries) {
        if (e.remove) continue;
        const std::string temp = TempOf(m_folder, e.name, m_tag);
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
        if (const int refused = CheckTarget(Join(m_folder, e.name), &e.hadTarget, &mode)) return fail(e, refused);
    }
    // 3. The journal, then each target in turn.
    const std::string journal = JournalOf(m_folder, m_entries, m_tag);
    if (!Step(false) || !WriteJournal(journal, JournalText(kCommitting, m_entries))) return fail(m_entries[0], errno);
    for (const stSaveSetEntry& e : m_entries) {
        const std::string target = Join(m_folder, e.name), temp = TempOf(m_folder, e.name, m_tag);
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
    // 4. The new names durable; backups and journal go.
    SyncFolder(m_folder);
    if (!Step(false)) return false;
    RemoveSetFiles(m_folder, m_tag, m_entries);
    m_entries.clear();
    return true;
}

// ---- Leftovers ------------------------------------------------------------------

int CleanUpSaveLeftovers(const char* folderCp932)
{
    const std::string folder = folderCp932 && *folderCp932 ? ResolveExistingPath(folderCp932) : std::string();
    if (folder.empty()) return 0;
    DIR* d = opendir(folder.c_str());
    if (!d) return 0;
    struct Group {
        std::string stamp;
        std::vector<std::string> files;
        std::string journal;
    };
    std::map<std::string, Group> groups;
    while (const dirent* entry = readdir(d)) {
        std::string target, stamp, tag, suffix;
        const std::string name = entry->d_name;
        if (!ParseSetFileName(name, &target, &stamp, &tag, &suffix)) continue;
        Group& g = groups[tag];
        g.stamp = stamp;
        g.files.push_back(name);
        if (suffix == kJournal) g.journal = name;
    }
    closedir(d);

    int handled = 0;
    for (auto& [tag, g] : groups) {
        if (SaverRunning(g.stamp)) continue;
        if (!g.journal.empty()) {
            std::string text, state;
            std::vector<stSaveSetEntry> entries;
            // A journal that cannot be read leaves its files alone: they may be all there is.
            if (!ReadJournal(Join(folder, g.journal), &text) || !ParseJournal(text, &state, &entries)) continue;
            const bool done = state == kCommitting ? RedoEntries(folder, tag, entries) : UndoEntries(folder, tag, entries);
            SyncFolder(folder);
            if (!done) continue;   // tried again at the next open
        }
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
