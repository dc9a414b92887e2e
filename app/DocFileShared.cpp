// Busy state, progress and messages of the document files.

#include "app/DocFileShared.h"

#include "app/BusyWindows.h"
#include "app/DataStore.h"
#include "app/Report.h"
#include "app/ViewRequests.h"
#include "platform/base/CString.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/res/Resources.h"
#include "platform/text/Cp932.h"
#include "tin/TinCheck.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <new>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>

namespace {

constexpr int PROGRESS_WIDTH_PERCENT = 40;
constexpr UINT IDS_NO_MEMORY = 5378;     // "メモリーが不足しています。"

CString DamageText(const stFileCheck& why)
{
    const long long at = static_cast<long long>(why.record);
    CString text;
    if (why.detail) {
        if (at > 0) text.Format("%lld 行目: %s", at, why.detail);
        else text = why.detail;
        return text;
    }
    switch (why.damage) {
    case FILE_TRUNCATED: text.Format("ファイルが途中で終わっています（レコード %lld）。", at); break;
    case FILE_BAD_COUNT: text = "件数が範囲外です。"; break;
    case FILE_BAD_INDEX: text.Format("レコード %lld の点番号が範囲外です。", at); break;
    case FILE_BAD_VALUE: text.Format("レコード %lld の値が数値ではありません。", at); break;
    case FILE_NOT_TEXT: text.Format("テキストファイルではありません（%lld 行目）。", at); break;
    case FILE_BAD_ENTRY: text.Format("点数より多い点番号があります（%lld 行目）。", at); break;
    case FILE_LINE_TOO_LONG:
        text.Format("%lld 行目が長すぎます（1 行 %lld バイトまで）。", at, static_cast<long long>(DOC_LINE_MAX_BYTES));
        break;
    case FILE_NO_POINTS: text = "点として読める行がありません。"; break;
    case FILE_BAD_SIZE: text = "ファイルの長さが件数と合いません。"; break;
    case FILE_HOLE:
        text.Format("%lld バイト目から先はファイルに書き込まれていません（穴のあるファイル）。", at);
        break;
    default: text = "読み込み中にエラーが発生しました。"; break;
    }
    return text;
}

const char* NameOrUnnamed(const char* path) { return ShownFileName(path); }

// The folder whose files messages tell by another name, and that name.
std::string s_ShownFolder, s_ShownName;

constexpr char KEPT_LINE[] = "このファイルはそのまま残します。";

// Native paths of the companions the open of the current data set could not read.
std::vector<std::string> s_UnreadCompanions;
// Native paths of unread companions the user agreed to replace in the save under way.
std::vector<std::string> s_AgreedReplacements;
// Native paths of the targets of the save under way that took an unread companion's
// bytes, and of those whose unread companion had no bytes to take (a folder, a FIFO,
// a link loop).
std::vector<std::string> s_CarriedCompanions, s_UncarriedCompanions;

bool Contains(const std::vector<std::string>& list, const std::string& native)
{
    return std::find(list.begin(), list.end(), native) != list.end();
}

// The extension of a native path in upper case, dot included ("" without one).
std::string UpperExtensionOf(const std::string& native)
{
    const size_t slash = native.rfind('/');
    const size_t dot = native.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = native.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

bool HasExtension(const std::string& native, std::span<const char* const> extensions)
{
    const std::string ext = UpperExtensionOf(native);
    for (const char* e : extensions)
        if (ext == e) return true;
    return false;
}


} // namespace

CDocFileBusy::CDocFileBusy()
{
    ShowWaitCursor(true);
    LockMainFrame(true);
}

CDocFileBusy::~CDocFileBusy()
{
    LockMainFrame(false);
    ShowWaitCursor(false);
}

CFileProgress::CFileProgress(const char* message, uint64_t maximum)
    : m_pace(StartBarFeedback(message, PROGRESS_WIDTH_PERCENT, maximum))
{
}

void CFileProgress::Step(void* self, uint64_t done) { static_cast<CFileProgress*>(self)->m_pace->Tick(done); }

std::string CompanionOf(const char* path, const char* ext)
{
    char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME];
    _splitpath(path, drive, dir, name, nullptr);
    std::string out = std::string(drive) + dir + name + ext;
    // A name too long for a path names no file: never a cut one that may name another.
    if (out.size() >= static_cast<size_t>(MAX_PATH)) out.clear();
    return out;
}

void CompanionPath(const char* path, const char* ext, char* out)
{
    const std::string companion = CompanionOf(path, ext);
    std::memcpy(out, companion.c_str(), companion.size() + 1);
}

CShownFileName::CShownFileName(const std::string& folder, const std::string& shown)
{
    s_ShownFolder = folder;
    s_ShownName = shown;
}

CShownFileName::~CShownFileName()
{
    s_ShownFolder.clear();
    s_ShownName.clear();
}

const char* ShownFileName(const char* path)
{
    if (!path || !*path) return "(名前なし)";
    if (!s_ShownFolder.empty() && std::strncmp(path, s_ShownFolder.c_str(), s_ShownFolder.size()) == 0)
        return s_ShownName.c_str();
    return path;
}

void ShowFileRefused(const char* path, const stFileCheck& why)
{
    CString text;
    text.Format("%s\nは壊れているため読み込みませんでした。\n%s", NameOrUnnamed(path), DamageText(why).GetString());
    ReportMessage(text, MB_OK | MB_ICONERROR);
}

void ShowSettingsLineUnread(const char* path, const stFileCheck& why)
{
    CString text;
    text.Format("%s\nは壊れているため、読めない行の設定は既定の値のままです。\n%s\nこのファイルは書き換えずに残します。",
                NameOrUnnamed(path), DamageText(why).GetString());
    ReportMessage(text, MB_OK | MB_ICONERROR);
}

void ShowWriteFailed(const char* path)
{
    CString text;
    text.Format("%s\nに書き込めませんでした。", NameOrUnnamed(path));
    ReportMessage(text, MB_OK | MB_ICONERROR);
}

void ShowTurnedTriangles(const char* path, int32_t count, const int32_t first[3], bool saved)
{
    const std::string which = StringPrintf("%d 個（最初は点 %d, %d, %d の三角形）", static_cast<int>(count),
                                           static_cast<int>(first[0]), static_cast<int>(first[1]),
                                           static_cast<int>(first[2]));
    const std::string text =
        saved ? StringPrintf("%s\nに保存した座標の桁では、三角網の三角形 %s が裏返るか面積がなくなります。\n"
                             "データは保存しました。読み込み直すとそこでは標高が正しく求められないため、"
                             "読み込んだ後で三角網を作り直してください。",
                             NameOrUnnamed(path), which.c_str())
              : StringPrintf("%s\nの三角網には、座標に対して裏返った三角形または面積のない三角形が %s あります。\n"
                             "そこでは標高が正しく求められません。三角網を作り直してください"
                             "（読み込んだ三角網はそのまま残します）。",
                             NameOrUnnamed(path), which.c_str());
    ReportMessage(text.c_str(), MB_OK | MB_ICONWARNING);
}

void ShowTinNotPaired(const char* triPath, int64_t line, bool merged)
{
    const std::string text = StringPrintf(
        "%s\nの三角網は%s\n点ファイルの %lld 行目は点として読めず、"
        "その後の点の番号が三角網の点番号と合わないおそれがあります。",
        NameOrUnnamed(triPath),
        merged ? "合成しませんでした（点は合成しました）。" : "読み込みませんでした（ファイルはそのまま残します）。",
        static_cast<long long>(line));
    ReportMessage(text.c_str(), MB_OK | MB_ICONWARNING);
}

void ShowNoMemory() { ReportMessage(LoadStringOrEmpty(IDS_NO_MEMORY), MB_OK | MB_ICONERROR); }

void ShowTinNoMemory() { ReportMessage("三角網用のメモリを確保できませんでした。", MB_OK); }

int ReadTriCompanion(const char* path, std::vector<stTriLine>* records, const std::function<void()>& beforeMessage)
{
    records->clear();
    char triPath[MAX_PATH];
    CompanionPath(path, ".tri", triPath);
    FILE* tri = kfopen(triPath, "rb");
    if (!tri) return 0;
    int32_t header[4] = {};
    const stFileCheck check = ReadTriHeader(tri, header);
    const int32_t m = header[TRI_HEADER_COUNT];
    if (check.Sound() && m == 0) {
        std::fclose(tri);
        return 0;
    }
    const auto refuse = [&](const stFileCheck& why) {
        std::fclose(tri);
        records->clear();
        if (beforeMessage) beforeMessage();
        if (why.Sound()) ShowTinNoMemory();
        else ShowFileRefused(triPath, why);
        return -1;
    };
    if (!check.Sound()) return refuse(check);
    try {
        records->resize(static_cast<size_t>(m));
    } catch (const std::bad_alloc&) {
        return refuse(stFileCheck{});
    }
    for (int32_t k = 0; k < m; ++k) {
        int32_t r[4];
        if (std::fread(r, sizeof(r), 1, tri) != 1) return refuse(stFileCheck{FILE_TRUNCATED, k + 1});
        (*records)[static_cast<size_t>(k)] = {r[0], r[1], r[2], r[3], 0};
    }
    std::fclose(tri);
    return 1;
}

void WarnOfTurnedCompanionTriangles(const char* path, const stRndPoint* points, int32_t pointCount,
                                    const std::vector<stTriLine>& records, const std::function<void()>& beforeMessage)
{
    if (records.empty()) return;
    // The check reads lines from 1, as the TIN in memory holds them.
    std::vector<stTriLine> lines(records.size() + 1);
    std::copy(records.begin(), records.end(), lines.begin() + 1);
    const stTurnedTriangles turned =
        FindTurnedTriangles(points, pointCount, lines.data(), static_cast<int32_t>(records.size()));
    if (turned.count == 0) return;
    if (beforeMessage) beforeMessage();
    ShowTurnedTriangles(path, turned.count, turned.first, false);
}

bool CloseWrittenStream(FILE* fp)
{
    const bool ok = !std::ferror(fp);
    return std::fclose(fp) == 0 && ok;
}

int32_t RndBlockRecords()
{
    if (!g_RndPointsMem) return 0;
    const SIZE_T records = GlobalSize(g_RndPointsMem) / sizeof(stRndPoint);
    return records > INT32_MAX ? INT32_MAX : static_cast<int32_t>(records);
}

// ---- Companions in a save ------------------------------------------------------------------

FILE* OpenSaveSetFile(CSaveSet& set, const char* target, const char* mode)
{
    const char* temp = set.Add(target);
    FILE* fp = temp ? kfopen(temp, mode) : nullptr;
    if (fp) return fp;
    set.Fail();
    ReportSaveFailureText(target, temp ? errno : set.FailedError());
    return nullptr;
}

bool CloseSaveSetFile(CSaveSet& set, FILE* fp, bool written, const char* target)
{
    if (CloseWrittenStream(fp) && written) return true;
    set.Fail();
    ShowWriteFailed(target);
    return false;
}

bool RemoveFromSaveSet(CSaveSet& set, const char* target)
{
    if (IsUnreadCompanion(target)) return true;
    switch (CarryUnreadCompanion(set, target)) {
    case CARRY_DONE: return true;
    case CARRY_FAILED: return false;
    case CARRY_NONE: break;
    }
    if (set.Remove(target)) return true;
    ReportSaveFailureText(target, set.FailedError());
    return false;
}

std::string UnreadSourceFor(const char* target)
{
    if (!target || !*target || s_UnreadCompanions.empty()) return "";
    const std::string native = ResolvePath(target);
    if (Contains(s_UnreadCompanions, native)) return "";
    const std::string ext = UpperExtensionOf(native);
    if (ext.empty()) return "";
    for (const std::string& p : s_UnreadCompanions)
        if (UpperExtensionOf(p) == ext) return p;
    return "";
}

CompanionCarry CarryUnreadCompanion(CSaveSet& set, const char* target)
{
    const std::string source = UnreadSourceFor(target);
    if (source.empty()) return CARRY_NONE;
    // Only a file has bytes to take; a folder, a FIFO or a link loop is left out
    // (and a file of that name at the new place goes: it belongs to no set read).
    struct stat st;
    if (stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (!set.Remove(target)) {
            ReportSaveFailureText(target, set.FailedError());
            return CARRY_FAILED;
        }
        s_UncarriedCompanions.push_back(ResolvePath(target));
        return CARRY_DONE;
    }
    const char* temp = set.Add(target);
    if (!temp) {
        ReportSaveFailureText(target, set.FailedError());
        return CARRY_FAILED;
    }
    if (!CopyFile(Utf8ToCp932(source).c_str(), temp, FALSE)) {
        const int why = errno;
        set.Fail();
        ReportSaveFailureText(target, why);
        return CARRY_FAILED;
    }
    s_CarriedCompanions.push_back(ResolvePath(target));
    return CARRY_DONE;
}

bool MayReplaceCompanion(const char* target)
{
    if (!IsUnreadCompanion(target)) return true;
    const std::string native = ResolvePath(target);
    if (Contains(s_AgreedReplacements, native)) return true;
    CString text;
    text.Format("%s\nはデータを開いたときに読み込めなかったファイルです。\n新しい内容で置き換えますか？\n"
                "（いいえ: 何も保存しません）",
                target);
    if (ReportMessage(text, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    s_AgreedReplacements.push_back(native);
    return true;
}

CompanionSave ChooseCompanionSave(const char* target, bool storeHolds)
{
    if (!IsUnreadCompanion(target)) {
        // Another place than the set read: what the open could not read goes along as it is.
        if (!storeHolds && !UnreadSourceFor(target).empty()) return COMPANION_CARRY;
        return COMPANION_WRITE;
    }
    if (!storeHolds) return COMPANION_LEAVE;
    return MayReplaceCompanion(target) ? COMPANION_WRITE : COMPANION_STOP;
}

namespace {

// "<lead>" and the files (native paths), one a line; appended to text after a
// blank line when it has some.
void AppendFileList(CString& text, const char* lead, const std::vector<std::string>& files)
{
    if (files.empty()) return;
    if (!text.IsEmpty()) text += "\n\n";
    text += lead;
    for (const std::string& f : files) text += CString("\n") + Utf8ToCp932(f).c_str();
}

} // namespace

void EndCompanionSave(const char* path, bool saved, std::span<const char* const> extensions)
{
    std::vector<std::string> agreed, carried, uncarried;
    agreed.swap(s_AgreedReplacements);
    carried.swap(s_CarriedCompanions);
    uncarried.swap(s_UncarriedCompanions);
    if (!saved || !path || !*path) return;
    // The files carried hold what the open could not read: the saves there leave them as they are.
    for (const std::string& t : carried) NoteUnreadCompanion(Utf8ToCp932(t).c_str());
    s_UnreadCompanions.erase(std::remove_if(s_UnreadCompanions.begin(), s_UnreadCompanions.end(),
                                            [&](const std::string& p) { return Contains(agreed, p); }),
                             s_UnreadCompanions.end());
    // The saved set's companions share the folder and name of its data file.
    const std::string data = ResolvePath(path);
    const size_t slash = data.rfind('/');
    const size_t dot = data.rfind('.');
    const std::string base = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? data.substr(0, dot) : data;
    std::vector<std::string> left;
    for (const std::string& p : s_UnreadCompanions) {
        if (p.size() <= base.size() || p.compare(0, base.size(), base) != 0 || p[base.size()] != '.') continue;
        if (p.find('.', base.size() + 1) != std::string::npos || !HasExtension(p, extensions)) continue;
        if (!Contains(carried, p)) left.push_back(p);
    }
    CString text;
    AppendFileList(text, "次のファイルはデータを開いたときに読み込めなかったため、上書きせずにそのまま残しました。", left);
    AppendFileList(text, "次のファイルはデータを開いたときに読み込めなかったため、元のファイルの内容をそのまま書き込みました。",
                   carried);
    AppendFileList(text, "次のファイルはデータを開いたときに読み込めなかったもので、写せる内容がないため作りませんでした。",
                   uncarried);
    if (!text.IsEmpty()) ReportMessage(text, MB_OK | MB_ICONINFORMATION);
}

// ---- Companions an open could not read ----------------------------------------------------

namespace {

// kfopen; a file there that cannot be opened is told (kept: the message says
// the file is left as it is).
FILE* OpenTellingWhy(const char* path, const char* mode, bool kept)
{
    FILE* fp = kfopen(path, mode);
    if (fp || errno == ENOENT || errno == ENOTDIR) return fp;
    const int why = errno;
    CString text;
    text.Format("%s\nを開けないため読み込みませんでした（フォルダー、特殊なファイル、リンクの循環、"
                "または読み取りが許可されていません）。%s%s",
                NameOrUnnamed(path), kept ? "\n" : "", kept ? KEPT_LINE : "");
    ReportMessage(text, MB_OK | MB_ICONERROR);
    errno = why;
    return nullptr;
}

} // namespace

FILE* OpenFileForReading(const char* path, const char* mode, bool companion)
{
    FILE* fp = OpenTellingWhy(path, mode, companion);
    if (fp || !companion || errno == ENOENT || errno == ENOTDIR) return fp;
    const int why = errno;
    NoteUnreadCompanion(path);
    errno = why;
    return nullptr;
}

FILE* OpenKeptFileForReading(const char* path, const char* mode) { return OpenTellingWhy(path, mode, true); }

FILE* OpenCompanionForReading(const char* path, const char* mode) { return OpenFileForReading(path, mode, true); }

void ShowCompanionRefused(const char* path, const stFileCheck& why)
{
    CString text;
    text.Format("%s\nは壊れているため読み込みませんでした。\n%s\n%s", NameOrUnnamed(path), DamageText(why).GetString(),
                KEPT_LINE);
    ReportMessage(text, MB_OK | MB_ICONERROR);
    NoteUnreadCompanion(path);
}

void ForgetUnreadCompanions() { s_UnreadCompanions.clear(); }

void ForgetUnreadCompanions(std::span<const char* const> extensions)
{
    s_UnreadCompanions.erase(std::remove_if(s_UnreadCompanions.begin(), s_UnreadCompanions.end(),
                                            [&](const std::string& p) { return HasExtension(p, extensions); }),
                             s_UnreadCompanions.end());
}

void NoteUnreadCompanion(const char* path)
{
    if (path && *path && !IsUnreadCompanion(path)) s_UnreadCompanions.push_back(ResolvePath(path));
}

void NoteUnreadIfPresent(const char* path)
{
    if (!path || !*path) return;
    struct stat st;
    if (lstat(ResolvePath(path).c_str(), &st) == 0) NoteUnreadCompanion(path);
}

bool IsUnreadCompanion(const char* path)
{
    if (!path || !*path || s_UnreadCompanions.empty()) return false;
    const std::string native = ResolvePath(path);
    for (const std::string& p : s_UnreadCompanions)
        if (p == native) return true;
    return false;
}
