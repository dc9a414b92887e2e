#include "tin/TinCheck.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "frame/MainFrm.h"
#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "render/DataExtents.h"
#include "tin/LineTriangleIndex.h"
#include "tin/TinUi.h"
#include "tin/WorkBlock.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr UINT IDS_TIN_PROBLEM = 5568;          // "三角網発生に問題があります\n再計算が必要です"
constexpr UINT IDS_BAD_TRIANGLES = 5759;        // "不良三角網が %d個あります。"
constexpr UINT IDS_NO_BAD_TRIANGLES = 5760;     // "不良三角網はありませんでした。"
constexpr UINT IDS_NO_MEMORY = 5386;            // "メモリ不足で実行できません。"
constexpr int REPAIR_PASSES = 5;
constexpr int32_t COUNT_SPARE = 8;              // count entries beyond the lines
constexpr int PROGRESS_BAR_PERCENT = 40;

bool IsWronglyOriented(int32_t leftCount, int32_t rightCount) { return leftCount > 2 && rightCount > 1; }

// The line the other way round: its triangles keep their sides.
void ReverseLine(stTriLine& l)
{
    const stTriLine old = l;
    l.start = std::abs(old.end);
    l.end = std::abs(old.start);
    l.left = TriPoint(old.right);
    l.right = TriPoint(old.left);
}

// The middle of the plan box of the line's ends and apexes that name points.
void CentreViewOnLine(const stTriLine& l)
{
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool any = false;
    for (const int32_t v : {l.start, l.end, l.right, l.left}) {
        const int32_t k = TriPoint(v);
        if (v == TRI_NO_SIDE || k < 1 || k > g_RndCount) continue;
        const stRndPoint& p = g_RndPoints[k];
        minX = any ? std::min(minX, p.X) : p.X;
        maxX = any ? std::max(maxX, p.X) : p.X;
        minY = any ? std::min(minY, p.Y) : p.Y;
        maxY = any ? std::max(maxY, p.Y) : p.Y;
        any = true;
    }
    if (!any) return;
    g_DataCenterX = g_ViewCenterX = (minX + maxX) / 2;
    g_DataCenterY = g_ViewCenterY = (minY + maxY) / 2;
    g_View3D = 0;
}

} // namespace

int32_t CompactTinLines(stTriLine* lines, int32_t count)
{
    int32_t kept = 0;
    for (int32_t i = 1; i <= count; ++i) {
        const stTriLine& l = lines[i];
        if (l.start == 0 || l.end == 0 || l.left == 0 || l.right == 0) continue;
        stTriLine& to = lines[++kept];
        to.start = l.start;
        to.end = l.end;
        to.left = l.left;
        to.right = l.right;
    }
    return kept;
}

bool RepairTinOrientation(uint8_t quiet)
{
    CWorkBlock<int32_t> right, left;
    const size_t n = static_cast<size_t>(std::max(g_TriLineCount, 0)) + COUNT_SPARE;
    if (!right.Allocate(n) || !left.Allocate(n)) return false;
    int32_t lastStart = 0, lastEnd = 0;
    for (int pass = 0; pass < REPAIR_PASSES; ++pass) {
        if (!BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, right.Data(), left.Data(), nullptr))
            return false;
        int32_t found = 0;
        for (int32_t i = 1; i <= g_TriLineCount && !found; ++i)
            if (IsWronglyOriented(left[i], right[i])) found = i;
        if (!found) return true;
        lastStart = g_TriLines[found].start;
        lastEnd = g_TriLines[found].end;
        ReverseLine(g_TriLines[found]);
    }
    right.Free();
    left.Free();
    g_PickPointA = lastStart;
    g_PickPointB = lastEnd;
    CheckBadTriangles(0);
    if (!quiet) {
        RedrawMainViewFull();
        TinMessageBox(LoadStringOrEmpty(IDS_TIN_PROBLEM), MB_OK | MB_ICONQUESTION);
    }
    g_PickPointA = 0;
    g_PickPointB = 0;
    return false;
}

int32_t CheckBadTriangles(int32_t centreView)
{
    const int32_t kept = CompactTinLines(g_TriLines, g_TriLineCount);
    if (kept != g_TriLineCount) {
        g_TriLineCount = kept;
        WriteTriLineEndRecord(g_TriLines, kept);
    }
    const size_t n = static_cast<size_t>(g_TriLineCount) + COUNT_SPARE;
    CWorkBlock<int32_t> right, left;
    if (!right.Allocate(n) || !left.Allocate(n) ||
        !BuildLineTriangleIndex(g_TriLines, g_TriLineCount, g_RndCount, right.Data(), left.Data(), nullptr))
        return -1;

    int32_t bad = 0;
    {
        CProgressBar bar("", PROGRESS_BAR_PERCENT, static_cast<uint64_t>(g_TriLineCount));
        CProgressPacer pace(&bar);
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            pace.Tick(static_cast<uint64_t>(i));
            if (left[i] <= 2) continue;
            stTriLine& l = g_TriLines[i];
            l.start = -std::abs(l.start);
            l.end = -std::abs(l.end);
            if (bad++ == 0 && centreView) CentreViewOnLine(l);
        }
    }
    ShowWaitCursor(false);
    return bad;
}

void RunBadTriangleCheck()
{
    const int32_t bad = CheckBadTriangles(1);
    if (bad < 0) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_MEMORY), MB_ICONERROR);
        return;
    }
    if (bad == 0) {
        AfxMessageBox(LoadStringOrEmpty(IDS_NO_BAD_TRIANGLES), MB_ICONINFORMATION);
        return;
    }
    RedrawMainViewFull();
    if (g_MainFrame && IsWindow(g_MainFrame->m_hWnd)) g_MainFrame->SetFocus();
    CString text;
    text.Format(LoadStringOrEmpty(IDS_BAD_TRIANGLES), bad);
    AfxMessageBox(text, MB_ICONINFORMATION);
}
