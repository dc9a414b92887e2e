// The locks and file notes of the data sets the document holds, and the
// questions an open or a save asks about other programs.

#include "app/DataSetGuard.h"

#include "alignment/IpPoints.h"
#include "app/AlignmentCompanions.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/Report.h"
#include "platform/base/CString.h"
#include "platform/fs/DataSetLock.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "platform/kernel/Clock.h"
#include "platform/text/Cp932.h"
#include "tin/TinOrder.h"

#include <strings.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The companions a point file's save alone writes: their changes on disk are
// another program's. (The image placement is written by the placement commands
// too, so it is not watched.)
constexpr const char* WATCHED_POINT_COMPANIONS[] = {".TRI", ".BND", ".CT1", ".CT2", ".HLT", ".CT3"};

// One file of a set as it was on disk. The inode's change time moves with every
// write (and with every change of its times), so a file rewritten and given its
// old modification time back still differs, where the times can tell; where they
// cannot (TimesCannotTell), the file is also known by its bytes.
struct stFileNote {
    std::string path;   // native, links followed
    bool exists = false;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    dev_t dev = 0;
    ino_t ino = 0;
    bool printed = false;   // print holds the fingerprint of the file's bytes
    uint64_t print = 0;
};

// How long an open waits for another program's save that is putting a set's
// files in place (a matter of milliseconds), and how often it looks.
constexpr int SAVE_WAIT_MS = 2000;
constexpr int SAVE_POLL_MS = 20;

// How recent a change time is that a write after it may leave as it is.
constexpr time_t RECENT_CHANGE_SECONDS = 2;
constexpr size_t PRINT_BLOCK_BYTES = 1 << 20;

// A later write may leave the file's times as they are: on a file system that
// keeps whole seconds (FAT, shares over it; its change time is no more than the
// modification time) a write within the same second, or one given its old time
// back, shows the times the file had; and a file changed in the last seconds
// may be written again within the same tick of the clock its times are stamped
// with (coarse on many systems, up to seconds on shares).
bool TimesCannotTell(const struct stat& st)
{
    if (st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0) return true;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return st.st_ctim.tv_sec >= now.tv_sec - RECENT_CHANGE_SECONDS;
}

// The fingerprint of the bytes of the regular file at native path, in blocks of
// PRINT_BLOCK_BYTES: false when it cannot be read.
bool ContentFingerprint(const std::string& native, uint64_t* print)
{
    const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    std::vector<char> block(PRINT_BLOCK_BYTES);
    uint64_t h = 0;
    bool end = false;
    while (!end) {
        size_t filled = 0;
        while (filled < block.size()) {
            const ssize_t n = read(fd, block.data() + filled, block.size() - filled);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                close(fd);
                return false;
            }
            if (n == 0) {
                end = true;
                break;
            }
            filled += static_cast<size_t>(n);
        }
        h = MixFingerprint(h, BytesFingerprint(block.data(), filled));
    }
    close(fd);
    *print = h;
    return true;
}

// The file at native as it is now; with the fingerprint of its bytes (withPrint)
// when its times cannot tell a later write.
stFileNote NoteOf(const std::string& native, bool withPrint)
{
    stFileNote note;
    note.path = native;
    struct stat st;
    if (SaveTargetStatus(native, &st) != 0) return note;
    note.exists = true;
    note.size = st.st_size;
    note.mtime = st.st_mtim;
    note.ctime = st.st_ctim;
    note.dev = st.st_dev;
    note.ino = st.st_ino;
    if (withPrint && S_ISREG(st.st_mode) && TimesCannotTell(st)) note.printed = ContentFingerprint(native, &note.print);
    return note;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SameNote(const stFileNote& a, const stFileNote& b)
{
    if (a.exists != b.exists) return false;
    return !a.exists || (a.size == b.size && SameTime(a.mtime, b.mtime) && SameTime(a.ctime, b.ctime) &&
                         a.dev == b.dev && a.ino == b.ino);
}

// The data file at path and the companions a save of its set writes, as they are now.
std::vector<stFileNote> NoteFiles(const char* path, DataSetKind kind)
{
    std::vector<stFileNote> notes;
    const auto add = [&](const char* file) {
        const std::string native = SaveTargetPath(file);
        if (!native.empty()) notes.push_back(NoteOf(native, true));
    };
    add(path);
    char companion[MAX_PATH];
    if (kind == DATA_SET_ALIGNMENT) {
        for (const char* ext : ALG_COMPANIONS) {
            CompanionPath(path, ext, companion);
            add(companion);
        }
    } else {
        for (const char* ext : WATCHED_POINT_COMPANIONS) {
            CompanionPath(path, ext, companion);
            add(companion);
        }
    }
    return notes;
}

// One data set as the document holds it.
struct stHeldSet {
    std::string target;          // native path a save of its data file writes ("" none)
    CDataSetLock lock;           // while this program has it
    bool readOnly = false;
    std::vector<stFileNote> files;
    // Since the files were noted an export of this program was let write over
    // the data file (exportWrote), and whether one of them had changed on disk
    // before the first such export (changedElsewhere): a save names the cause.
    bool exportWrote = false;
    bool changedElsewhere = false;
    // A save under another name: no lock could be made beside it (why, after its name; null: none to say).
    const char* noLockWhy = nullptr;
    // The files as they were last marked seen (none: not marked since noted).
    std::vector<stFileNote> seen;
    // An export let write over the set and not yet ended (EndDataSetWrite): the
    // files as they were before it, and whether one had changed on disk then.
    bool exportPending = false;
    std::vector<stFileNote> beforeExport;
    bool changedBeforeExport = false;
};

stHeldSet g_held[2];             // by DataSetKind
stHeldSet g_opening;             // the set an open is reading
DataSetKind g_openingKind = DATA_SET_POINTS;
bool g_openPending = false;
stHeldSet g_saving;              // the lock of the other name a save writes to

// How long ago, in the two largest units that say it.
CString AgeText(int64_t seconds)
{
    const long long s = seconds;
    CString text;
    if (s < 60) text.Format("%lld秒", s);
    else if (s < 3600) text.Format("%lld分", s / 60);
    else if (s < 86400) text.Format("%lld時間%lld分", s / 3600, s % 3600 / 60);
    else text.Format("%lld日%lld時間", s / 86400, s % 86400 / 3600);
    return text;
}

// The owner as the questions name it, with the lock's age and the local time
// it was written where they are known.
CString OwnerText(const stLockOwner& owner)
{
    if (!owner.Known()) return "相手は分かりません";
    CString text;
    text.Format("ホスト %s、プロセス %ld、ユーザー %s", owner.host.c_str(), owner.pid, owner.user.c_str());
    if (owner.ageSeconds >= 0) text += "、" + AgeText(owner.ageSeconds) + "前から";
    const time_t since = static_cast<time_t>(owner.since);
    tm local{};
    if (owner.since >= 0 && localtime_r(&since, &local)) {
        CString when;
        when.Format("（%04d/%02d/%02d %02d:%02d:%02d）", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                    local.tm_hour, local.tm_min, local.tm_sec);
        text += when;
    }
    return text;
}

// A take of the lock at path that replaced the lock of a program of this host
// that ended without closing the set (owner gone): the user learns that that
// program's unsaved work is not in it, and that its lock was taken over (kept)
// or removed.
void SayStaleLockReplaced(const char* path, const stLockOwner& owner, bool kept)
{
    if (!owner.gone) return;
    CString text;
    text.Format("%s\nを開いていたプログラム（%s）は、閉じずに終わっています。%s\n"
                "そのプログラムで保存されていなかった変更は、このファイルにはありません。",
                path, OwnerText(owner).GetString(),
                kept ? "残っていたロックを引き継ぎました。" : "残っていたロックを取り除きました。");
    ReportMessage(text, MB_OK | MB_ICONINFORMATION);
}

// A lock of another host that no program holds here cannot be judged: the
// program there may be gone. The user may take it over (default No). True when
// lock is this program's now; else owner names who has it.
bool OfferTakeOver(CDataSetLock& lock, const char* path, stLockOwner* owner)
{
    if (!owner->mayTakeOver) return false;
    CString text;
    text.Format("%s\nは別のホストのプログラムが開いています（%s）。\n"
                "そのプログラムがもう動いていなければ、このロックは残ったものです。\n\n"
                "ロックを引き継ぎますか？（そのプログラムがまだ動いていると、一方の変更が失われることがあります）",
                path, OwnerText(*owner).GetString());
    if (ReportMessage(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return false;
    stLockOwner now;
    const DataSetLockResult result = lock.TakeOver(path, *owner, &now);
    if (result == LOCK_HELD) *owner = now;
    return result == LOCK_TAKEN;
}

// The files of held that changed on disk since they were noted, one a line
// after a line break each ("" none). A file gone since is only made again by a
// save: not counted.
CString ChangedFiles(const std::vector<stFileNote>& files)
{
    CString changed;
    for (const stFileNote& note : files) {
        const stFileNote now = NoteOf(note.path, false);
        if (!now.exists) continue;
        uint64_t print = 0;
        if (SameNote(note, now) && !(note.printed && ContentFingerprint(note.path, &print) && print != note.print))
            continue;
        changed += "\n";
        changed += Utf8ToCp932(note.path).c_str();
    }
    return changed;
}

// A save over files as they were noted: when one of them changed on disk since,
// the user decides (default No), told that the change is an export's of this
// program (byExport) or another program's. True when the save may go on.
bool MaySaveOverChanges(const std::vector<stFileNote>& files, bool byExport)
{
    // A file there and other than read would be lost.
    const CString changed = ChangedFiles(files);
    if (changed.IsEmpty()) return true;
    CString text;
    if (byExport)
        text.Format("次のファイルは、読み込んだ後に、このプログラムの書き出しによって書き換えられています。%s\n\n"
                    "上書き保存すると、書き出した内容は失われます。上書き保存しますか？",
                    changed.GetString());
    else
        text.Format("次のファイルは、読み込んだ後に別のプログラムによって変更されています。%s\n\n"
                    "上書き保存すると、その変更は失われます。上書き保存しますか？",
                    changed.GetString());
    return ReportMessage(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

// The mesh and drawing files read or saved, by HeldFileKind, for the program's
// run: a new document keeps the mesh, and a file's note only ever adds a question.
std::vector<stFileNote> g_heldFiles[2];

// The set held whose data file is path's (null: none is).
stHeldSet* HeldSetOf(const char* path)
{
    stHeldSet& held = g_held[DataSetKindOf(path)];
    const std::string target = SaveTargetPath(path);
    return target.empty() || target != held.target ? nullptr : &held;
}

// An export of this program may write over path now. When that is the data
// file of the set held, its files are noted as they are before it, so that
// EndDataSetWrite knows which of them the export wrote.
void NoteExportOverHeldSet(const char* path)
{
    stHeldSet* held = HeldSetOf(path);
    if (!held) return;
    held->exportPending = true;
    held->beforeExport.clear();
    for (const stFileNote& note : held->files) held->beforeExport.push_back(NoteOf(note.path, true));
    held->changedBeforeExport = !ChangedFiles(held->files).IsEmpty();
}

// No lock can be made beside the set at path (why: the text after its name):
// it opens all the same, and the user learns that another program opening it
// is not told that this one has it.
void SayNoLock(const char* path, const char* why)
{
    CString text;
    text.Format("%s\n%s開いていることを示すロックファイル（名前の後に %s）を作れません。\n"
                "別のプログラムがこのファイルを開いても、ここで開いていることは伝わりません。",
                path, why, DATA_SET_LOCK_SUFFIX);
    ReportMessage(text, MB_OK | MB_ICONEXCLAMATION);
}

// Why a take made no lock, as SayNoLock words it (null: not for that reason).
const char* NoLockWhy(DataSetLockResult taken)
{
    if (taken == LOCK_NAME_TOO_LONG) return "は名前が長すぎるため、";
    if (taken == LOCK_UNAVAILABLE) return "は、フォルダーに書き込めないなどのため、";
    return nullptr;
}

// The set at path was opened read-only: it is not written over.
void RefuseReadOnly(const char* path)
{
    CString text;
    text.Format("%s\nは読み取り専用で開いているため、上書き保存できません。\n別の名前で保存してください。", path);
    ReportMessage(text, MB_OK | MB_ICONEXCLAMATION);
}

// Another program (owner) has the set at path open: written over only when the user says so (default No).
bool AskWriteOverHeldSet(const char* path, const stLockOwner& owner)
{
    CString text;
    text.Format("%s\nは別のプログラムが開いています（%s）。\n"
                "上書き保存すると、そのプログラムの変更が失われることがあります。上書き保存しますか？",
                path, OwnerText(owner).GetString());
    return ReportMessage(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

} // namespace

DataSetKind DataSetKindOf(const char* path)
{
    char ext[_MAX_EXT];
    _splitpath(path ? path : "", nullptr, nullptr, nullptr, ext);
    return strcasecmp(ext, ".ALG") == 0 ? DATA_SET_ALIGNMENT : DATA_SET_POINTS;
}

void CleanUpSaveLeftoversBeside(const char* path)
{
    CleanUpSaveLeftovers((std::string(path, PathNameOffset(path)) + ".").c_str());
    const std::string written = SaveTargetPath(path);
    if (!written.empty()) CleanUpSaveLeftovers(Utf8ToCp932(written.substr(0, written.rfind('/') + 1) + ".").c_str());
}

bool BeginDataSetOpen(const char* path)
{
    g_opening = stHeldSet{};
    g_openingKind = DataSetKindOf(path);
    g_openPending = false;
    stLockOwner owner;
    const DataSetLockResult taken = g_opening.lock.Take(path, &owner);
    if (taken == LOCK_TAKEN) SayStaleLockReplaced(path, owner, true);
    // (A set that is not there says so as its read fails.)
    if (const char* why = NoLockWhy(taken); why && (taken == LOCK_NAME_TOO_LONG || PathFileExists(path)))
        SayNoLock(path, why);
    if (taken == LOCK_HELD && !OfferTakeOver(g_opening.lock, path, &owner)) {
        CString text;
        text.Format("%s\nは別のプログラムが開いています（%s）。\n\n"
                    "[はい]　　　 読み取り専用で開きます。\n"
                    "[いいえ]　　 編集用に開きます。（同時に保存すると、一方の変更が失われることがあります）\n"
                    "[キャンセル] 開くのをやめます。",
                    path, OwnerText(owner).GetString());
        switch (ReportMessage(text, MB_YESNOCANCEL | MB_ICONQUESTION)) {
        case IDYES: g_opening.readOnly = true; break;
        case IDNO: break;
        default: return false;
        }
    }
    // A save of the set left while another host's program had it waited for the lock.
    if (g_opening.lock.Held()) CleanUpSaveLeftoversBeside(path);
    g_opening.target = SaveTargetPath(path);
    g_opening.files = NoteFiles(path, g_openingKind);
    g_openPending = true;
    return true;
}

namespace {
// The alignment set is no longer held once the document holds no alignment.
void ReleaseAlignmentSetWhenGone()
{
    if (g_IpCount == 0 && g_RsnStationCount == 0) g_held[DATA_SET_ALIGNMENT] = stHeldSet{};
}
} // namespace

void EndDataSetOpen(bool opened)
{
    if (g_openPending && opened) {
        g_held[g_openingKind] = std::move(g_opening);
        // A point file that left no alignment replaces it.
        if (g_openingKind == DATA_SET_POINTS) ReleaseAlignmentSetWhenGone();
    }
    g_openPending = false;
    g_opening = stHeldSet{};
}

bool DataSetChangedWhileOpening(const char* path)
{
    if (!g_openPending) return false;
    if (SaveCommitUnderway(path)) return true;
    for (const stFileNote& before : g_opening.files) {
        const stFileNote now = NoteOf(before.path, false);
        if (!SameNote(before, now)) return true;
        // Times that cannot tell a write: the bytes can.
        uint64_t print = 0;
        if (before.printed && (!ContentFingerprint(before.path, &print) || print != before.print)) return true;
    }
    return false;
}

std::string HeldDataSetTarget(DataSetKind kind) { return g_held[kind].target; }

std::string UnseenDataSetChanges(DataSetKind kind)
{
    const stHeldSet& held = g_held[kind];
    if (held.target.empty()) return {};
    if (!held.seen.empty() && ChangedFiles(held.seen).IsEmpty()) return {};
    return ChangedFiles(held.files).GetString();
}

void MarkDataSetChangesSeen(DataSetKind kind)
{
    stHeldSet& held = g_held[kind];
    held.seen.clear();
    for (const stFileNote& note : held.files) held.seen.push_back(NoteOf(note.path, true));
}

namespace {
std::function<void()> g_betweenSetFiles;
} // namespace

void SetBetweenSetFilesHook(std::function<void()> hook) { g_betweenSetFiles = std::move(hook); }

void BetweenSetFiles()
{
    if (g_betweenSetFiles) g_betweenSetFiles();
}

void NoteDataSetOpeningAgain(const char* path)
{
    for (int waited = 0; waited < SAVE_WAIT_MS && SaveCommitUnderway(path); waited += SAVE_POLL_MS)
        Sleep(SAVE_POLL_MS);
    if (g_openPending) g_opening.files = NoteFiles(path, g_openingKind);
}

bool BeginDataSetSave(const char* path)
{
    g_saving = stHeldSet{};
    stHeldSet& held = g_held[DataSetKindOf(path)];
    const std::string target = SaveTargetPath(path);
    if (!target.empty() && target == held.target) {
        if (held.readOnly) {
            RefuseReadOnly(path);
            return false;
        }
        return MaySaveOverChanges(held.files, held.exportWrote && !held.changedElsewhere);
    }
    stLockOwner owner;
    const DataSetLockResult taken = g_saving.lock.Take(path, &owner);
    g_saving.noLockWhy = NoLockWhy(taken);   // said once the set is saved there
    if (taken == LOCK_TAKEN) SayStaleLockReplaced(path, owner, true);
    if (taken != LOCK_HELD || OfferTakeOver(g_saving.lock, path, &owner)) return true;
    return AskWriteOverHeldSet(path, owner);
}

namespace {

// A look at the lock of the data file at dataPath before written is written
// over: false when another program has the set and the user does not let the
// write go on. No lock is kept; a stale lock of this host the look finds goes
// with it, as an open would take it over, and that is said.
bool MayWriteBesideLock(const char* dataPath, const char* written)
{
    CDataSetLock look;
    stLockOwner owner;
    const DataSetLockResult taken = look.Take(dataPath, &owner);
    look.Release();
    if (taken == LOCK_TAKEN) SayStaleLockReplaced(written, owner, false);
    return taken != LOCK_HELD || AskWriteOverHeldSet(written, owner);
}

// A native path without its extension (the '.' after the last '/' and what follows).
std::string NativeStem(const std::string& native)
{
    const size_t dot = native.rfind('.');
    const size_t slash = native.rfind('/');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? native : native.substr(0, dot);
}

} // namespace

bool MayWriteOverDataSet(const char* path)
{
    if (IsDataSetReadOnly(path)) {
        RefuseReadOnly(path);
        return false;
    }
    if (!MayWriteBesideLock(path, path)) return false;
    NoteExportOverHeldSet(path);
    return true;
}

void EndDataSetWrite(const char* path, bool written)
{
    stHeldSet* held = HeldSetOf(path);
    if (!held || !held->exportPending) return;
    held->exportPending = false;
    if (!written) return;
    // The next save's question names the export as the cause of the changes it
    // finds, unless a file had changed before the first such export.
    if (!held->exportWrote && held->changedBeforeExport) held->changedElsewhere = true;
    held->exportWrote = true;
    // What the export wrote is no other program's change: those files, as they
    // are now, are seen; the others stay as they were last seen.
    if (held->seen.size() != held->files.size()) held->seen = held->files;
    for (size_t i = 0; i < held->files.size() && i < held->beforeExport.size(); ++i)
        if (!ChangedFiles({held->beforeExport[i]}).IsEmpty()) held->seen[i] = NoteOf(held->files[i].path, true);
}

bool MayWritePointSetFile(const char* path)
{
    const std::string target = SaveTargetPath(path);
    const stHeldSet& held = g_held[DATA_SET_POINTS];
    if (held.readOnly && !target.empty() && !held.target.empty() && NativeStem(target) == NativeStem(held.target)) {
        RefuseReadOnly(path);
        return false;
    }
    // The sets beside it of the same name, whatever their data file's extension: each one's lock.
    const std::string stem = PathWithoutExtension(path);
    const std::string folder(path, PathNameOffset(path));
    std::vector<std::string> dataFiles;
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile((stem + ".*" + DATA_SET_LOCK_SUFFIX).c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string dataFile = folder + found.cFileName;
            dataFile.resize(dataFile.size() - (sizeof(DATA_SET_LOCK_SUFFIX) - 1));
            if (DataSetKindOf(dataFile.c_str()) == DATA_SET_POINTS &&
                strcasecmp(PathWithoutExtension(dataFile.c_str()).c_str(), stem.c_str()) == 0)
                dataFiles.push_back(dataFile);
        } while (FindNextFile(find, &found));
        FindClose(find);
    }
    for (const std::string& dataFile : dataFiles)
        if (!MayWriteBesideLock(dataFile.c_str(), path)) return false;
    return true;
}

void EndDataSetSave(const char* path, bool saved)
{
    if (saved) {
        const DataSetKind kind = DataSetKindOf(path);
        stHeldSet& held = g_held[kind];
        const std::string target = SaveTargetPath(path);
        if (target.empty() || target != held.target) {
            held = std::move(g_saving);
            held.target = target;
            if (held.noLockWhy) SayNoLock(path, held.noLockWhy);
            held.noLockWhy = nullptr;
        }
        held.files = NoteFiles(path, kind);
        held.exportWrote = held.changedElsewhere = false;
    }
    g_saving = stHeldSet{};
}

bool IsDataSetReadOnly(const char* path)
{
    const stHeldSet& held = g_held[DataSetKindOf(path)];
    const std::string target = SaveTargetPath(path);
    return held.readOnly && !target.empty() && target == held.target;
}

void ReleaseDataSet(DataSetKind kind) { g_held[kind] = stHeldSet{}; }

void ReleasePointSet()
{
    g_held[DATA_SET_POINTS] = stHeldSet{};
    ReleaseAlignmentSetWhenGone();
}

void ReleaseDataSets()
{
    for (stHeldSet& held : g_held) held = stHeldSet{};
    g_opening = stHeldSet{};
    g_saving = stHeldSet{};
    g_openPending = false;
}

void NoteHeldFile(HeldFileKind kind, const char* path)
{
    const std::string target = SaveTargetPath(path);
    if (target.empty()) return;
    std::vector<stFileNote>& notes = g_heldFiles[kind];
    for (stFileNote& note : notes)
        if (note.path == target) {
            note = NoteOf(target, true);
            return;
        }
    notes.push_back(NoteOf(target, true));
}

bool MaySaveOverHeldFile(HeldFileKind kind, const char* path)
{
    const std::string target = SaveTargetPath(path);
    for (const stFileNote& note : g_heldFiles[kind])
        if (!target.empty() && note.path == target) return MaySaveOverChanges({note}, false);
    return true;
}
