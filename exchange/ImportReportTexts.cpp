// What an import tells about its files: the problems met in one file, and the
// boxes that list the LAS files read, and the names the reads changed.

#include "exchange/PointImport.h"
#include "exchange/TextLineSource.h"

#include "app/DataStore.h"
#include "app/DocFileFormats.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace {

// Turns what the readers recorded about each file into message texts, which the callers show. An
// empty text means there is nothing to tell. Problem texts come straight from one file's report,
// while changed names take two steps: ImportNamesThatMeet compares them with the points now held
// and writes its findings into the reports, and ImportNamesText then reads those. The comparison
// therefore has to run after the points are read and before the name texts are made.
constexpr char READ_FILES_OK[] = "ファイル、正常に読み込みました";
constexpr char READ_FILES_RANGE[] = "[%d～%d / %d]";
constexpr int READ_FILES_PER_BOX = 20;
// Why lines were not read, by eLineFault.
constexpr const char* LINE_FAULT_TEXTS[LINE_FAULT_COUNT] = {
    "点として読めない行",
    "見出しの行",
    "数値でない欄のある行",
    "欄が足りないか X・Y の空いた行",
    "引用符 \" の閉じていない行",
    "カンマが3つ続く行",
    "標高が 0 か空の行（標高 0ｍ のデータ: 読み込まない）",
    "長すぎる行",
    "有限でないか範囲を超える数値のある行",
    "タブが続き欄の数が足りない行（空いた欄の位置が分かりません）",
    "途中で切れた最後の行",
};

// What kept the file from being read whole, and the lines not read.
CString ProblemLines(const char* path, const stImportFileReport& r, int32_t added)
{
    CString line;
    // Shortage of memory is tested first, so a report with both flags set is told as a shortage.
    // Both cases go on to the list of unread lines below.
    if (r.noMemory) {
        if (added > 0)
            line.Format("%s\nはメモリーが足りず途中までしか読めませんでした（読めた %d 点は読み込みました）。\n", path,
                        static_cast<int>(added));
        else
            line.Format("%s\nはメモリーが足りず読み込めませんでした。\n", path);
    } else if (r.damaged) {
        line.Format("%s\nは途中までしか読めませんでした（読めた %d 点は読み込みました）。\n", path,
                    static_cast<int>(added));
    } else if (r.pointText && added == 0 && r.badLines == 0) {
        // No line was faulty here, so either the intensity limit took the points or the file held
        // none.
        if (r.discarded > 0)
            line.Format("%s\nの %lld 点はどれも受光強度が下限以下のため読み込みませんでした。\n", path,
                        static_cast<long long>(r.discarded));
        else
            line.Format("%s\nには点がありませんでした。\n", path);
        return line;
    }
    if (r.badLines == 0) return line;
    // The heading that no point could be read is kept for files read to their end; after a
    // shortage or damage the text above has already said how much was kept.
    CString head;
    if (added == 0 && !r.damaged && !r.noMemory)
        head.Format("%s\nから点を読み込めませんでした（%lld 行）。\n", path, static_cast<long long>(r.badLines));
    else
        head.Format("%s\nの %lld 行は読み込みませんでした。\n", path, static_cast<long long>(r.badLines));
    line += head;
    // One line per reason: how many lines, and the first of them.
    for (int why = 0; why < LINE_FAULT_COUNT; ++why) {
        const int64_t n = r.faultLines[why];
        if (n == 0) continue;
        CString numbers;
        // The count n covers all lines of this fault, but at most IMPORT_NOTED_LINES line numbers
        // are read from faultFirst; the ellipsis stands for the rest.
        for (int64_t i = 0; i < n && i < IMPORT_NOTED_LINES; ++i) {
            CString one;
            one.Format(i ? ", %lld" : "%lld", static_cast<long long>(r.faultFirst[why][i]));
            numbers += one;
        }
        if (n > IMPORT_NOTED_LINES) numbers += " …";
        CString reason;
        reason.Format("　%s: %lld 行（%s 行目）\n", LINE_FAULT_TEXTS[why], static_cast<long long>(n),
                      numbers.GetString());
        line += reason;
    }
    return line;
}

} // namespace

CString ImportProblemText(const char* path, const stImportFileReport& r, int32_t added)
{
    CString line;
    if (r.openFailed) {
        line.Format("%s\nを開けませんでした。\n", path);
        return line;
    }
    // The two parts are independent: a file whose lines were all read can still get the text about
    // characters.
    line = ProblemLines(path, r, added) + Utf8UnheldText(path, r.unheldLines, r.firstUnheldLine).c_str();
    return line;
}

std::vector<CString> ReadFilesBoxTexts(const std::vector<CString>& readFiles)
{
    std::vector<CString> boxes;
    const int m = static_cast<int>(readFiles.size());
    CString head;
    // The head gives the total of all files, not the count in one box, and is repeated in each
    // box.
    head.Format("%ld%s\n\n", static_cast<long>(m), READ_FILES_OK);
    CString text = head;
    for (int k = 1; k <= m; ++k) {
        text += readFiles[k - 1] + "\n";
        const bool full = k % READ_FILES_PER_BOX == 0;
        // A box closes after every 20 names and after the last one. With 45 files that is at k =
        // 20, 40 and 45, and the ranges are 1 to 20, 21 to 40 and 41 to 45. An empty list never
        // enters the loop and gives no box.
        if (!full && k < m) continue;
        if (m > READ_FILES_PER_BOX) {
            CString range;
            range.Format(READ_FILES_RANGE, full ? k - READ_FILES_PER_BOX + 1 : m / READ_FILES_PER_BOX * READ_FILES_PER_BOX + 1, k, m);
            text += "\n" + range;
        }
        boxes.push_back(text);
        text = head;
    }
    return boxes;
}

void ImportNamesThatMeet(const std::vector<stImportFileReport*>& reports, int32_t shift)
{
    bool any = false;
    for (const stImportFileReport* r : reports) any = any || !r->changedNames.empty();
    if (!any || !g_RndPoints) return;
    // The first point that holds each name, and whether a second one does.
    struct stHolders {
        // Point numbers begin at 1, so 0 can stand for no holder. Two holders are enough:
        // whichever of them is the changed point, the other is a different one.
        int32_t first = 0, second = 0;
    };
    std::unordered_map<std::string, stHolders> holders;
    // The length is bounded because a name that fills its field may have no closing zero.
    const auto nameOf = [](int32_t k) { return std::string(g_RndPoints[k].name, strnlen(g_RndPoints[k].name, RND_NAME_BYTES)); };
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        stHolders& h = holders[nameOf(k)];
        if (!h.first)
            h.first = k;
        else if (!h.second)
            h.second = k;
    }
    for (stImportFileReport* r : reports) {
        r->namesMet = 0;
        for (const stImportFileReport::stChangedName& c : r->changedNames) {
            // The report holds the number a point had when it was read. If 1000 older points gave
            // way to the new set, the shift is -1000 and point 1001 is looked up as 1.
            const int32_t k = c.point + shift;
            if (k < 1 || k > g_RndCount) continue;
            const std::string name = nameOf(k);
            const stHolders& h = holders[name];
            if (name.empty() || !h.second) continue;
            // Only the first meeting of a file is kept in detail; later ones just raise the count.
            if (r->namesMet++ == 0) {
                r->firstMetLine = c.line;
                r->firstMetName = name;
                // With holders 5 and 9, changed point 5 names 9, point 9 names 5, and a third
                // holder at 12 also names 5.
                r->firstMetOther = h.first == k ? h.second : h.first;
            }
        }
    }
}

CString ImportNamesText(const char* path, const stImportFileReport& r)
{
    CString text;
    // This return also guards the front() call below, which needs at least one entry.
    if (r.changedNames.empty()) return text;
    text.Format("%s\nの点名 %lld 個は点ファイルの %d バイトに入るよう切るか、空白・引用符・制御文字を除いて読み込みました"
                "（最初: %lld 行目: %s -> %s）。\n",
                path, static_cast<long long>(r.changedNames.size()), RND_NAME_CHARS,
                static_cast<long long>(r.changedNames.front().line), r.firstNameRead.c_str(), r.firstNameKept.c_str());
    if (r.namesMet > 0) {
        CString met;
        met.Format("そのうち %lld 点は、ほかの点と同じ名前になりました（最初: %lld 行目の %s は点 %d と同じ）。"
                   "点はすべて読み込んであります。名前を確かめてください。\n",
                   static_cast<long long>(r.namesMet), static_cast<long long>(r.firstMetLine), r.firstMetName.c_str(),
                   static_cast<int>(r.firstMetOther));
        text += met;
    }
    return text;
}
