// Deleting the unused random points: the question, the deletion and the count
// in the status bar.

#include "app/StoreEdits.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "app/TextHelpers.h"
#include "frame/MainFrm.h"
#include "app/PickLists.h"
#include "platform/afx/Afx.h"
#include "ui/Progress.h"
#include "viewer/SilentRun.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr UINT IDS_DELETE_OUTSIDE_TOO = 5453;    // "外周外の点も削除しますか ?"
constexpr const char* TEXT_DELETE_UNUSED = "未使用点を削除します。";
constexpr const char* TEXT_DELETED = "   %s 点削除しました。";
int32_t& Renumber(stRndPoint& p) { return p.work[RND_WORK_RENUMBER]; }

// The user's answer, or Yes in a silent run.
int Ask(const char* text, UINT type)
{
    if (g_SilentRun) return IDYES;
    return AfxMessageBox(text, type);
}

void ShowDeletedCount(int32_t removed)
{
    char number[THOUSANDS_MAX_BYTES];
    std::snprintf(number, sizeof(number), "%d", removed);
    InsertThousandsSeparators(number);
    char text[THOUSANDS_MAX_BYTES + 64];
    std::snprintf(text, sizeof(text), TEXT_DELETED, number);
    if (g_StatusBar && g_StatusBar->m_hWnd) g_StatusBar->SetPaneText(0, text);
}

} // namespace

void DeleteUnusedPoints() { DeleteUnusedPoints(std::vector<int32_t*>{}); }

void DeleteUnusedPoints(const std::vector<int32_t*>& held, const std::vector<int32_t*>& keep)
{
    if (g_RndCount <= 0 || !g_RndPoints) return;
    const int32_t outline = g_BndList ? g_BndList[0] : 0;
    bool outsideToo = false;
    if (outline < 3) {
        if (Ask(TEXT_DELETE_UNUSED, MB_YESNO | MB_ICONWARNING) == IDNO) return;
    } else {
        const int answer = Ask(LoadStringOrEmpty(IDS_DELETE_OUTSIDE_TOO), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return;
        outsideToo = answer == IDYES;
    }
    if (g_MainView) g_MainView->m_Undo.Clear();
    if (outsideToo) {
        OrientPolygonCcw(g_BndList);
        MarkPointsInPolygon(g_BndList, MARK_POLYGON_TIN);
    }

    const int32_t count = g_RndCount;
    MarkPointsInUse(count);
    const auto names = [count](const int32_t* number) { return number && *number >= 1 && *number <= count; };
    for (const int32_t* number : keep)
        if (names(number)) Renumber(g_RndPoints[*number]) = RND_RENUMBER_USED;
    int32_t kept = 0;
    for (int32_t k = 1; k <= count; ++k) {
        stRndPoint& p = g_RndPoints[k];
        const bool stays = Renumber(p) == RND_RENUMBER_USED || (p.flag1 == 0 && (!outsideToo || p.flag2 == 0));
        Renumber(p) = stays ? ++kept : 0;
    }
    const int32_t removed = count - kept;
    // The numbers other open windows hold follow their points too.
    const std::vector<int32_t*> followed = WithWindowsPointNumbers(held, keep);
    for (const std::vector<int32_t*>* numbers : {&followed, &keep})
        for (int32_t* number : *numbers)
            if (names(number)) *number = Renumber(g_RndPoints[*number]);
    if (kept == 0) {
        g_RndCount = 0;
        WriteRndEndRecord(g_RndPoints, 0);
        g_RndValid = 0;
        if (removed > 0) ShowDeletedCount(removed);
        return;
    }

    RenumberTinAndOutline(count);
    int32_t to = 0;
    for (int32_t k = 1; k <= count; ++k) {
        if (Renumber(g_RndPoints[k]) == 0) continue;
        ++to;
        if (to != k) g_RndPoints[to] = g_RndPoints[k];
    }
    // The range of the points in use, as reading the file makes it: a point
    // kept out of the TIN (an outline corner without a height among them)
    // gives it nothing; none in use is no range.
    double low = 0.0, high = 0.0;
    ElevationRangeInUse(g_RndPoints, to, &low, &high);
    g_RndZMin = low;
    g_RndZMax = high;
    if (removed > 0) {
        ShowDeletedCount(removed);
        if (g_RndCapacity - kept > RND_SHRINK_FREE) {
            const int32_t old = g_RndCapacity;
            if (ResizeRndArray(kept + RND_SHRINK_SPARE) == 0) g_RndCapacity = kept + RND_SHRINK_SPARE;
            else g_RndCapacity = old;
        }
    }
    g_RndCount = kept;
    WriteRndEndRecord(g_RndPoints, kept);
}
