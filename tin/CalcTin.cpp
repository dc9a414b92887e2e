// CalcTin: the triangulation core run on the document's arrays, with the status
// texts, the messages and the questions; progress, keys and the repaints are the
// windows' (tin/TinRun.h).

#include "tin/Tin.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"
#include "platform/res/Resources.h"
#include "tin/TinCoincident.h"
#include "tin/TinFront.h"
#include "tin/TinMessages.h"
#include "tin/TinOrder.h"
#include "tin/TinRun.h"
#include "tools/WaterDivide.h"
#include "tools/WaterRun.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <memory>
#include <optional>

namespace {

constexpr UINT IDS_SPLITTING_POINTS = 5408;        // "ランダム点分割中..."
constexpr UINT IDS_REPEATED_OUTLINE_POINT = 5447;  // "外周に重複点があります"
constexpr UINT IDS_LINE_LIMIT = 5546;
constexpr UINT IDS_NO_WORK_MEMORY = 5559;
constexpr UINT IDS_MAKING_TIN = 5566;              // "三角網作成中"

// A run that stops says why and what to do; the lines it had made are not kept.
const char* const TEXT_NO_POINT =
    "三角網の作成に失敗しました。\n"
    "点 %d から点 %d への線の内側に、三角形を閉じる点が見つかりません。\n"
    "外周が交差していないか、外周の点が正しいかを確認してください。\n"
    "三角網は作成前の状態のままです。";
const char* const TEXT_OUTLINE_POINTS_COINCIDE =
    "外周の点 %d と点 %d が同じ X, Y にあります。\n"
    "外周がその位置で重なるため、三角網を作成できません。\n"
    "どちらかの点を外周から外してください。";
const char* const TEXT_OUTLINE_ON_ONE_LINE =
    "外周の点がすべて一直線上にあるため、三角網を作成できません。\n"
    "一直線上にない点を外周に加えてください。";
const char* const TEXT_LEFT_OUT =
    "他の点と X, Y が同じ点が %s 点あります (例: 点 %d と点 %d)。\n"
    "三角網には X, Y ごとに 1 点しか使えません。\n%s\n"
    "重複点チェックを実行する場合は「はい」\n"
    "X, Y ごとに標高の最も低い点で三角網を作成する場合は「いいえ」\n"
    "計算しない場合は「キャンセル」を選択してください。";

const char* const TEXT_INSIDE_LEFT_OUT =
    "外周の内側にある点のうち %d 点が三角網に入っていません (例: 点 %d)。\n"
    "外周の線に近すぎる (約 0.01 mm 以内) ため、三角網の作成では外周の外側になりました。\n"
    "これらの点の位置の標高は、点の標高ではなく周りの三角形から求められます。\n"
    "点を外周の線から離すか、外周の点にしてください。";

const char* const TEXT_FLAT_LEFT =
    "平らな三角形 (3 点が一直線上) または裏返った三角形が %d 個、三角網に残りました (例: %s の三角形)。\n"
    "その位置の標高は周りの点から正しく求められません。\n"
    "ごく近くにある点どうしは離すか 1 点にまとめ、外周の線に近すぎる点は外周の線から離すか外周の点にしてください。";

const char* const TEXT_OUTLINE_ABOVE = "外周の点の位置 %s か所では、外周の点より低い点があっても外周の点を使います。\n";
const char* const TEXT_HEIGHTS_DIFFER = "X, Y が同じで標高の違う位置が %s か所あります (最大の差 %.*f m)。\n";

constexpr UINT INFO_STYLE = MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL;

// A message of this calculation: owned by the main frame, empty caption,
// system-modal, information icon; nothing in a silent run.
void ShowInfo(const ITinRunWindows& windows, const char* text)
{
    if (!windows.Silent()) TinReportMessage(text, INFO_STYLE);
}

void ShowInfo(const ITinRunWindows& windows, const char* format, int32_t a, int32_t b)
{
    CString text;
    text.Format(format, a, b);
    ShowInfo(windows, text);
}

// "三角網作成終了    1.23秒" and the line count with separators under it.
void ShowTimingMessage(const ITinRunWindows& windows, uint32_t elapsedMs, int32_t lineCount)
{
    char head[64];
    std::snprintf(head, sizeof(head), "三角網作成終了 %4d.%02d秒", static_cast<int>(elapsedMs / 1000),
                  static_cast<int>((elapsedMs % 1000) / 10));
    char count[THOUSANDS_MAX_BYTES];
    std::snprintf(count, sizeof(count), "%d ライン", lineCount);
    InsertThousandsSeparators(count);
    CString text(head);
    text += "\n";
    text += count;
    ShowInfo(windows, text);
}

void WriteEndRecord(int32_t lineCount)
{
    stTriLine& end = g_TriLines[lineCount + 1];
    end.start = end.end = end.left = end.right = TRI_END_MARK;
}

void ClearPicks()
{
    g_PickPointA = 0;
    g_PickPointB = 0;
}

void ShowNoWorkMemory(const ITinRunWindows& windows)
{
    if (!windows.Silent()) ReportMessage(LoadStringOrEmpty(IDS_NO_WORK_MEMORY), MB_ICONERROR);
}

// Every mark 2 (fan complete) back to 0 (usable).
void ResetClosedMarks()
{
    for (int32_t k = 1; k <= g_RndCount; ++k)
        if (g_RndPoints[k].flag2 == 2) g_RndPoints[k].flag2 = 0;
}

// Points at the X, Y of another point: told before the TIN is made. Yes stops
// and runs the duplicate check after the command; No makes the TIN of one
// point a position (the default button); Cancel stops. A silent run goes on.
// True: go on.
bool AcceptLeftOutPoints(ITinRunWindows& windows, const stTinCoincidence& same)
{
    if (same.leftOut == 0 || windows.Silent()) return true;
    char count[THOUSANDS_MAX_BYTES];
    std::snprintf(count, sizeof(count), "%d", same.leftOut);
    InsertThousandsSeparators(count);
    // The outline point stays at its place however high: said where it matters.
    char outline[256] = "";
    if (same.outlineAbove > 0) {
        char places[THOUSANDS_MAX_BYTES];
        std::snprintf(places, sizeof(places), "%d", same.outlineAbove);
        InsertThousandsSeparators(places);
        std::snprintf(outline, sizeof(outline), TEXT_OUTLINE_ABOVE, places);
    }
    const std::string notes = SamePlaceHeightsNote(g_RndPoints, same, g_ElevDecimals, TEXT_HEIGHTS_DIFFER) + outline;
    const std::string text = StringPrintf(TEXT_LEFT_OUT, count, same.keptAt, same.example, notes.c_str());
    g_PickPointA = same.keptAt;
    g_PickPointB = same.example;
    const int answer =
        TinReportMessage(text.c_str(), MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION | MB_SYSTEMMODAL);
    ClearPicks();
    if (answer == IDNO) return true;
    if (answer == IDYES) windows.QueueDuplicateCheck();
    return false;
}

// Points inside the outline that the complete TIN does not reach: told, with
// one of them picked while the message shows; nothing in a silent run.
void TellInsideLeftOut(const ITinRunWindows& windows, const stTinFrontResult& run)
{
    if (run.insideLeftOut == 0 || windows.Silent()) return;
    g_PickPointA = run.insideLeftOutExample;
    const std::string text = StringPrintf(TEXT_INSIDE_LEFT_OUT, run.insideLeftOut, run.insideLeftOutExample);
    TinReportMessage(text.c_str(), INFO_STYLE);
    ClearPicks();
}

// Flat or turned triangles the complete TIN kept: told with the corners of one
// of them, picked while the message shows; nothing in a silent run.
void TellFlatLeft(const ITinRunWindows& windows, const stTinFrontResult& run)
{
    if (run.flatLeft == 0 || windows.Silent()) return;
    const int32_t* c = run.flatLeftCorners;
    const std::string corners =
        PointByNumberAndName(c[0]) + ", " + PointByNumberAndName(c[1]) + ", " + PointByNumberAndName(c[2]);
    g_PickPointA = c[0];
    g_PickPointB = c[2];
    const std::string text = StringPrintf(TEXT_FLAT_LEFT, static_cast<int>(run.flatLeft), corners.c_str());
    TinReportMessage(text.c_str(), MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
    ClearPicks();
}

TinRunWindowsMaker g_TinRunWindowsMaker = nullptr;

} // namespace

void InstallTinRunWindows(TinRunWindowsMaker maker) { g_TinRunWindowsMaker = maker; }

std::unique_ptr<ITinRunWindows> StartTinRunWindows(int32_t outlineCount)
{
    if (g_TinRunWindowsMaker) return g_TinRunWindowsMaker(outlineCount);
    return std::make_unique<ITinRunWindows>();
}

void CalcTin()
{
    const std::unique_ptr<ITinRunWindows> windows = StartTinRunWindows(g_BndList[0]);
    MarkModified(DATA_PART_TIN);
    TraceWaterDivide(-1, -1);   // a shown catchment belongs to the old lines
    ForgetFlowTin();            // and the flow TIN traced on them
    // Held apart so that its work memory goes before the TIN's memory order is made.
    std::optional<CTinFront> front(std::in_place, g_RndPoints, g_RndCount, g_BndList, g_TriLines, g_TriLineCapacity);
    int32_t repeated = 0, other = 0;
    const TinStop check = front->Check(&repeated, &other);
    if (check != TinStop::Complete) {
        g_TriValid = 0;
        if (check == TinStop::RepeatedOutlinePoint) {
            g_PickPointA = repeated;
            ShowInfo(*windows, LoadStringOrEmpty(IDS_REPEATED_OUTLINE_POINT));
            windows->RedrawFrame();
        } else if (check == TinStop::OutlinePointsCoincide) {
            g_PickPointA = repeated;
            g_PickPointB = other;
            ShowInfo(*windows, TEXT_OUTLINE_POINTS_COINCIDE, repeated, other);
            windows->RedrawFrame();
        } else if (check == TinStop::OutlineOnOneLine) {
            ShowInfo(*windows, TEXT_OUTLINE_ON_ONE_LINE);
        } else if (check == TinStop::OutlinePointWithoutHeight) {
            g_PickPointA = repeated;
            ShowInfo(*windows, PointWithoutHeightText(repeated).c_str());
            windows->RedrawFrame();
        }
        return;
    }
    if (!front->Allocate()) {
        g_TriValid = 0;
        ShowNoWorkMemory(*windows);
        return;
    }
    g_TriValid = 0;
    g_TriFlag = 0;
    windows->RedrawFrame();

    ShowStatusText(LoadStringOrEmpty(IDS_SPLITTING_POINTS));
    front->BuildTinPointGrid();
    if (!AcceptLeftOutPoints(*windows, front->Coincidence())) {
        ShowStatusText("");
        return;
    }
    front->InitTinFrontFromOutline();
    g_TriLineCount = g_BndList[0];

    ShowStatusText(LoadStringOrEmpty(IDS_MAKING_TIN));
    const double savedEps = g_TriEpsilon, savedEpsSq = g_TriEpsilonSq, savedEpsNeg = g_TriEpsilonNeg;
    g_TriEpsilon = TinEpsilonFromTolerance(g_DupTolerance);
    g_TriEpsilonSq = g_TriEpsilon * g_TriEpsilon;
    g_TriEpsilonNeg = -g_TriEpsilon;
    front->DeferClosedMarks();
    const stTinFrontResult run = front->TriangulateFront(g_TriEpsilon, windows.get());
    g_TriEpsilon = savedEps;
    g_TriEpsilonSq = savedEpsSq;
    g_TriEpsilonNeg = savedEpsNeg;

    switch (run.stop) {
    case TinStop::Complete:
        g_TriLineCount = run.lineCount;
        WriteEndRecord(run.lineCount);
        g_TriValid = -1;
        ClearPicks();
        ShowStatusText(LoadStringOrEmpty(IDS_MAKING_TIN));   // the bar took it away; the caller replaces it
        if (g_TriEditMode != TRI_EDIT_KEEP_MARKS) {
            // The marks 2 are reset below; they are written first only where the
            // points may be drawn meanwhile (while the closing message shows).
            const bool shown = g_TriEditMode != TRI_EDIT_QUIET && !windows->Silent();
            const bool marksLeft = front->SettleClosedMarks(shown);
            front.reset();
            MakeDocumentTinOrder();
            if (g_TriEditMode != TRI_EDIT_QUIET) ShowTimingMessage(*windows, windows->Elapsed(), run.lineCount);
            if (marksLeft) ResetClosedMarks();
        } else {
            front->SettleClosedMarks(true);
            front.reset();
            MakeDocumentTinOrder();
        }
        TellInsideLeftOut(*windows, run);
        TellFlatLeft(*windows, run);
        break;
    case TinStop::NoPoint:
        // The base line it stopped at stays picked, so that the view shows where.
        g_RedrawFlags = -1;
        windows->CloseProgressWindow();
        ShowStatusText("");
        g_PickPointA = run.stopA;
        g_PickPointB = run.stopB;
        ShowInfo(*windows, TEXT_NO_POINT, run.stopA, run.stopB);
        break;
    case TinStop::LineLimit:
        ClearPicks();
        ShowInfo(*windows, LoadStringOrEmpty(IDS_LINE_LIMIT));
        break;
    case TinStop::NoMemory:
        // The search front found no work memory: as before the start, no TIN.
        ShowNoWorkMemory(*windows);
        break;
    case TinStop::CrossingDeclined:
        g_RedrawFlags = -1;
        windows->CloseProgressWindow();
        ClearPicks();
        break;
    default:   // Aborted (the events did the rest), NoRoom
        break;
    }
    if (run.stop != TinStop::Complete) {
        // Nothing of a run that stopped is kept: no lines, no marks of closed fans.
        g_TriValid = 0;
        g_TriLineCount = 0;
        WriteEndRecord(0);
        ResetClosedMarks();
    }
}
