// Draping the background DXF on the TIN; see DxfDrape.h.

#include "render/DxfDrape.h"

#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/Feedback.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "dxf/DxfStore.h"
#include "platform/afx/Afx.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/res/Resources.h"
#include "tin/TriMeshSearch.h"

#include <cstdio>

namespace {

constexpr UINT IDS_DONE = 5465;               // "完了"
// Three lines are the least that can enclose a triangle.
constexpr int32_t DRAPE_MIN_LINES = 3;
constexpr int PROGRESS_WIDTH_PERCENT = 40;
constexpr size_t STATUS_TEXT_BYTES = 512;

// Context handed through the untyped step pointer. The feedback belongs to DrapeDxfOnTin and
// outlives the drape call.
struct stDrapeProgress {
    ProgressFeedback* feedback;
    int32_t count;
};

// The bar moves at most once per interval, and at the last vertex, with the
// counts beside it; repaints and timers run, commands wait until the drape is done.
bool DrapeStep(void* context, int32_t done)
{
    auto* p = static_cast<stDrapeProgress*>(context);
    // The last vertex bypasses the interval test, so the bar ends on the full count. In between, a
    // step that is not yet due returns true, which means carry on.
    if (done == p->count) p->feedback->ShowNow(static_cast<uint64_t>(done));
    else if (!p->feedback->Tick(static_cast<uint64_t>(done))) return true;
    char a[32], b[32], text[80];
    std::snprintf(a, sizeof(a), "%ld", static_cast<long>(done));
    std::snprintf(b, sizeof(b), "%ld", static_cast<long>(p->count));
    // Grouped in place: the longest count, 2147483647, grows from 10 to 13 characters, well within
    // 32 bytes.
    InsertThousandsSeparators(a);
    InsertThousandsSeparators(b);
    std::snprintf(text, sizeof(text), " %s / %s", a, b);
    p->feedback->SetMessage(text);
    // False ends the drape. A quit is noticed only on steps that update the bar.
    return !p->feedback->QuitSeen();
}

} // namespace

int32_t DrapeVerticesOnTin(stDxfVertex* vertices, int32_t count, const stRndPoint* points, int32_t pointCount,
                           const stTriLine* lines, int32_t lineCount, bool (*step)(void*, int32_t), void* context)
{
    CTriMeshSearch grid;
    // The two search calls report differently: here non-zero is failure, while for FindZ below
    // non-zero means that a height was found.
    if (grid.BuildGrid(points, pointCount, lines, lineCount) != 0) return -1;
    int32_t draped = 0;
    for (int32_t i = 1; i <= count; ++i) {
        double z;
        if (grid.FindZ(vertices[i].X, vertices[i].Y, &z) != 0) {
            vertices[i].Z = z;
            ++draped;
        }
        // Called after the vertex is written, so a stop keeps the heights set so far and leaves
        // the remaining vertices as they were.
        if (step && !step(context, i)) break;
    }
    grid.Release();
    return draped;
}

// The vertex block stays locked for the whole drape, because the heights are written straight into
// it.
void DrapeDxfOnTin(HWND status)
{
    if (g_TriLineCount < DRAPE_MIN_LINES || !g_RndPoints || !g_TriLines) return;
    if (g_DxfVertexCount <= 0 || !g_DxfVertices) return;
    auto* vertices = static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices));
    if (!vertices) return;
    int32_t draped;
    {
        // The inner scope ends the busy state and the progress bar before the memory message or
        // the final text appears.
        CDocFileBusy busy;
        const std::unique_ptr<ProgressFeedback> feedback =
            StartBarFeedbackHoldingCommands("", PROGRESS_WIDTH_PERCENT, static_cast<uint64_t>(g_DxfVertexCount));
        stDrapeProgress progress{feedback.get(), g_DxfVertexCount};
        draped = DrapeVerticesOnTin(vertices, g_DxfVertexCount, g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount,
                                    &DrapeStep, &progress);
    }
    GlobalUnlock(g_DxfVertices);
    // Without the search grid no vertex was draped: said so, and not done.
    if (draped < 0) {
        ShowNoMemory();
        return;
    }
    // Repaints and timers run during the drape, so the window is checked again before it is
    // written to.
    if (status && IsWindow(status)) {
        char text[STATUS_TEXT_BYTES];
        std::snprintf(text, sizeof(text), "%s", LoadStringOrEmpty(IDS_DONE));
        SetWindowText(status, text);
    }
}
