/*
 * Wraps the section calculations for the commands: each Calc function hands its Compute
 * counterpart a feedback object, waits for the outcome and turns it into messages, a modified mark
 * and a result code. Three of them share RunWithProgress; the crossings and the random points keep
 * their own sequence, since the former asks no save question and the latter opens no calculation
 * window. In each sequence the progress objects live in an inner block, so they are destroyed
 * before a message box about the outcome opens.
 */
#include "sections/SectionCalcRun.h"

#include "alignment/JdnInfo.h"
#include "app/BusyWindows.h"
#include "app/DocFileShared.h"
#include "app/UnsavedParts.h"
#include "contour/ContourState.h"
#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "sections/QdnSection.h"
#include "sections/SectionCalc.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"
#include "ui/Progress.h"
#include "ui/ProgressPacer.h"

#include <algorithm>
#include <cstdio>

namespace {

// The calculation's text lines go into the calculation window's lines whole.
static_assert(SECTION_CALC_LINE_BYTES == JDN_INFO_LINE_BYTES);

constexpr UINT IDS_JODN_RUNNING = 5556;
constexpr UINT IDS_JODN_NO_MEMORY = 5592;
constexpr UINT IDS_JODN_DONE_SAVE = 5595;
constexpr UINT IDS_JODN_CONTOURS_RUNNING = 5706;

// A pacer that writes the calculation's text lines into the calculation window.
class CJdnInfoFeedback final : public SectionCalcFeedback {
public:
    // Either argument may be null: the crossings pass no bar and the random points no window. The
    // text lines depend on neither, as SetLine writes to the global buffers.
    CJdnInfoFeedback(CProgressBar* bar, HWND window) : m_pacer(bar, window) {}
    bool Tick(uint64_t done) override { return m_pacer.Tick(done); }
    void ShowNow(uint64_t done) override { m_pacer.ShowNow(done); }
    bool AbortKey(int vk) const override { return m_pacer.AbortKey(vk); }
    bool QuitSeen() const override { return m_pacer.QuitSeen(); }
    void SetLine(int line, const char* text) override
    {
        // Any line number other than 1 lands in the second buffer. Passing the text through "%s"
        // keeps a percent sign in it literal, and an overlong text is cut with its terminating
        // zero kept.
        std::snprintf(line == 1 ? g_JdnInfoLine1 : g_JdnInfoLine2, JDN_INFO_LINE_BYTES, "%s", text);
    }

private:
    CProgressPacer m_pacer;
};

// Runs compute on the calling thread and returns JODN_RESULT_FAILED or the button pressed at the
// save question. The main window stays disabled until the last message is closed, and the feedback
// pointer is valid only during the call to compute.
template <class Compute>
int RunWithProgress(Compute compute, UINT runningText = IDS_JODN_RUNNING)
{
    CWnd* frame = AfxGetMainWnd();
    if (frame) frame->EnableWindow(FALSE);
    stJodnOutcome out;
    {
        CJdnInfoScope info(LoadStringOrEmpty(runningText), "");
        // With no stations the bar still gets a total of 1, never 0 or a negative count turned
        // into a huge unsigned one.
        CProgressBar bar("", 40, static_cast<uint64_t>(std::max(g_RsnStationCount, 1)));
        CJdnInfoFeedback pacer(&bar, SafeHwnd(g_JdnInfoDlg));
        out = compute(&pacer);
    }
    int result = JODN_RESULT_FAILED;
    if (out.failed) {
        // Damage in the contour file outranks the outcome's own message id; an id of 0 falls back
        // to the memory text.
        if (!out.damage.Sound()) ShowFileRefused(g_ContourTempPath1, out.damage);
        else AfxMessageBox(LoadStringOrEmpty(out.message ? out.message : IDS_JODN_NO_MEMORY), MB_OK | MB_ICONERROR);
    } else {
        // Overfull stations are only a warning: the run still counts as a success and goes on to
        // the save question.
        if (!out.overfullStations.empty()) ShowOverfullStations(out.overfullStations.c_str(), QDN_SIDE_POINT_LIMIT);
        MarkModified(DATA_PART_SECTIONS);
        result = AfxMessageBox(LoadStringOrEmpty(IDS_JODN_DONE_SAVE), MB_YESNO | MB_ICONQUESTION);
        HoldNewSections(true);
    }
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    if (frame) frame->EnableWindow(TRUE);
    return result;
}

}   // namespace

void ShowOverfullStations(const char* names, int limit)
{
    CString text;
    text.Format("次の測点は片側の点が多すぎるため、%d 点までで計算しました。\n%s", limit, names);
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

int CalcJodnSections(int source)
{
    return RunWithProgress([source](SectionCalcFeedback* p) { return ComputeJodnSections(source, JODN_THREADS, p); });
}

int CalcJodnFollowTin()
{
    return RunWithProgress([](SectionCalcFeedback* p) { return ComputeJodnFollowTin(JODN_THREADS, p); });
}

int CalcCrossOdnSections()
{
    stJodnOutcome out;
    {
        // The main window takes no input while the calculation lets the screen
        // run, as in the other section calculations.
        LockMainFrame(true);
        CJdnInfoScope info(LoadStringOrEmpty(IDS_JODN_RUNNING), "");
        CJdnInfoFeedback pacer(nullptr, SafeHwnd(g_JdnInfoDlg));
        out = ComputeCrossOdnSections(&pacer);
    }
    LockMainFrame(false);
    if (out.failed) AfxMessageBox(LoadStringOrEmpty(out.message ? out.message : IDS_JODN_NO_MEMORY), MB_OK | MB_ICONERROR);
    // Stations written before a failure of the block stay shown.
    if (!out.failed || g_OdnShownCount > 0) {
        // A failure with, say, 4 stations shown also gets here: the sections are marked as
        // modified although the function then returns JODN_RESULT_FAILED.
        MarkModified(DATA_PART_SECTIONS);
        HoldNewSections(true);
    }
    return out.failed ? JODN_RESULT_FAILED : 0;
}

int CalcJodnFromRnd()
{
    stJodnOutcome out;
    {
        CProgressBar bar("", 40, static_cast<uint64_t>(std::max(g_RsnStationCount, 1)));
        CJdnInfoFeedback pacer(&bar, nullptr);
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        out = ComputeJodnFromRnd(&pacer);
    }
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    // A run the block stopped is no result: neither shown as computed nor offered for saving.
    if (out.failed) {
        AfxMessageBox(LoadStringOrEmpty(IDS_JODN_NO_MEMORY), MB_OK | MB_ICONERROR);
        return JODN_RESULT_FAILED;
    }
    MarkModified(DATA_PART_SECTIONS);
    HoldNewSections(true);
    return AfxMessageBox(LoadStringOrEmpty(IDS_JODN_DONE_SAVE), MB_YESNO | MB_ICONQUESTION);
}

int CalcJodnFromContours(int mode)
{
    return RunWithProgress([mode](SectionCalcFeedback* p) { return ComputeJodnFromContours(mode, p); },
                           IDS_JODN_CONTOURS_RUNNING);
}
