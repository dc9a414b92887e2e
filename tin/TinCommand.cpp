// The TIN command: the questions about the outline and an existing TIN, then
// the new TIN inside the outline or the whole TIN merged (TinMerge.cpp).

#include "tin/TinCommand.h"

#include "tin/TinMerge.h"

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/Feedback.h"
#include "app/PickLists.h"
#include "app/StartValues.h"
#include "app/TextHelpers.h"
#include "app/UnsavedParts.h"
#include "modes/ModeHolder.h"
#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "tin/Tin.h"
#include "tin/TinMessages.h"
#include "tin/TinUi.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDS_NO_OUTLINE = 5439;            // "外周が設定されていません"
constexpr UINT IDS_OUTLINE_NOT_CLOSED = 5440;    // "外周が閉じていません\n始点と終点をつなぎますか"
constexpr UINT IDS_TIN_EXISTS = 5552;            // "三角網が既に作成されています。..." (Yes / No / Cancel)
constexpr int32_t NEW_TIN_LINES_PER_POINT = 4;   // room the TIN command gives them
const char* const TEXT_TOO_MANY_POINTS = "三角網計算できる最大点数を超えています。(最大点数:%ld 点)";

// What a new TIN changes in the document, kept while it is made: a run that
// does not end with a TIN (a failure, an abort, a question answered so) leaves
// the document as it was before the command. A copy that cannot be had is
// done without: the user chose to discard the TIN then anyway.
class CTinCommandRestore {
public:
    CTinCommandRestore()
    {
        try {
            const size_t records = g_TriLineCount > 0 ? static_cast<size_t>(g_TriLineCount) + 2 : 0;
            m_lines.assign(g_TriLines, g_TriLines + records);
            m_marks.resize(static_cast<size_t>(g_RndCount) + 1);
            for (int32_t k = 1; k <= g_RndCount; ++k) m_marks[static_cast<size_t>(k)] = g_RndPoints[k].flag2;
            m_outline.assign(g_BndList, g_BndList + g_BndList[0] + 2);
            m_kept = true;
        } catch (const std::bad_alloc&) {
            m_lines.clear();
            m_marks.clear();
            m_outline.clear();
        }
    }

    void Restore() const
    {
        if (!m_kept) return;
        std::copy(m_lines.begin(), m_lines.end(), g_TriLines);
        g_TriLineCount = m_lineCount;
        g_TriValid = m_valid;
        g_TriFlag = m_flag;
        g_ShowTri = m_show;
        for (int32_t k = 1; k <= g_RndCount && static_cast<size_t>(k) < m_marks.size(); ++k)
            g_RndPoints[k].flag2 = m_marks[static_cast<size_t>(k)];
        std::copy(m_outline.begin(), m_outline.end(), g_BndList);
        RestoreModifiedState(m_modified);
    }

private:
    std::vector<stTriLine> m_lines;
    std::vector<uint8_t> m_marks;
    std::vector<int32_t> m_outline;
    int32_t m_lineCount = g_TriLineCount, m_valid = g_TriValid, m_flag = g_TriFlag, m_show = g_ShowTri;
    stModifiedState m_modified = SaveModifiedState();
    bool m_kept = false;
};

// The points' file flags, kept to tell afterwards whether a TIN run changed
// them: the first flag of the outline points is cleared, the second marks the
// points outside the outline. (The outline may be turned counter-clockwise: the
// same outline, so it is not named for that.)
class CPointFlags {
public:
    CPointFlags()
    {
        try {
            m_flags.resize(static_cast<size_t>(g_RndCount) + 1);
            for (int32_t k = 1; k <= g_RndCount; ++k) m_flags[static_cast<size_t>(k)] = Flags(g_RndPoints[k]);
            m_kept = true;
        } catch (const std::bad_alloc&) {
            m_flags.clear();
        }
    }

    // The points' part when a flag differs now, or when the copy could not be had.
    uint32_t ChangedParts() const
    {
        bool same = m_kept && static_cast<size_t>(g_RndCount) + 1 == m_flags.size();
        for (int32_t k = 1; same && k <= g_RndCount; ++k) same = Flags(g_RndPoints[k]) == m_flags[static_cast<size_t>(k)];
        return same ? 0 : DATA_PART_POINTS;
    }

private:
    static std::pair<int16_t, uint8_t> Flags(const stRndPoint& p) { return {p.flag1, p.flag2}; }

    std::vector<std::pair<int16_t, uint8_t>> m_flags;
    bool m_kept = false;
};

} // namespace

void RunTinCommand()
{
    CEventModeParent* modes = MainModeHolder();
    if (modes && modes->FrontModeId() != MODE_TRI_CALC) modes->ResetModes();
    if (g_RndCount > TIN_MAX_POINTS) {
        char text[THOUSANDS_MAX_BYTES];
        std::snprintf(text, sizeof(text), TEXT_TOO_MANY_POINTS, static_cast<long>(TIN_MAX_POINTS));
        InsertThousandsSeparators(text);
        AfxMessageBox(text, MB_OK);
        return;
    }
    ClearEditState();
    if (g_TinCalcRunning || g_ProgressHwnd) return;
    CloseModelessWindows();
    ClearPickedPoints();

    const int32_t n = g_BndList[0];
    if (n < 3) {
        TinReportMessage(LoadStringOrEmpty(IDS_NO_OUTLINE), MB_OK | MB_ICONQUESTION);
        return;
    }
    if (g_BndList[n + 1] != g_BndList[1]) {
        if (TinReportMessage(LoadStringOrEmpty(IDS_OUTLINE_NOT_CLOSED), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
        g_BndList[n + 1] = g_BndList[1];
    }
    const CPointFlags flags;
    if (g_TriLineCount != 0) {
        const int answer = TinReportMessage(LoadStringOrEmpty(IDS_TIN_EXISTS), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL) return;
        if (answer == IDNO) {
            CalcWholeTin();
            MarkModified(DATA_PART_TIN | flags.ChangedParts());
            RedrawMainViewFull();
            return;
        }
    }

    ShowWaitCursor(true);
    RedrawMainViewFull();
    g_TinCalcRunning = -1;
    const HWND frame = TinMessageOwner();
    if (frame) EnableWindow(frame, FALSE);
    const CTinCommandRestore before;
    BuildNewTinInsideOutline(NEW_TIN_LINES_PER_POINT);
    if (frame && IsWindow(frame)) EnableWindow(frame, TRUE);
    g_TinCalcRunning = 0;
    if (g_TriValid) {
        MarkModified(DATA_PART_TIN | flags.ChangedParts());
        g_ShowTri = 1;
    } else {
        before.Restore();
    }
    RedrawMainViewFull();
    ShowWaitCursor(false);
}
