/*
 * Builds eight vertical button bars from constant id tables and lays each out as one column.
 * IMPLEMENT_SIDE_BAR expands to a bar's message map and constructor; the constructor hands the
 * base class its button width, highlighted ids, removed ids and hover tools, then fills the button
 * list. UpdateButtons later drops the removed ids, colours captions and places what is left, while
 * ShowButtonHelp looks a hovered button up in the hover table and brings back the window of its
 * tool if that mode is running.
 */
#include "ui/SideDlgBars.h"

#include "app/TerravaView.h"
#include "frame/MainFrm.h"
#include "modes/ModeFactory.h"
#include "modes/ModeHolder.h"
#include "ui/SmallRndParaDlg.h"

void (*g_ShowSelectionPalette)() = nullptr;
void (*g_ShowSnapInputWindow)() = nullptr;
bool (*g_SnapInputWindowOpen)() = nullptr;

namespace {

constexpr int S = BAR_SEPARATOR;

constexpr int kCategoryButtons[] = {2407, 2257, 2343, 2314, 2255, 397, 2234, S};
constexpr int kGeoButtons[] = {2337, 2334, 2331, 2330, 2333, 2332, S, 2399, 2403, S, 2283, 2282, 2281, 2280, 2279, S,
                               2247, 2353, 2351, 2349, 2352, 2350, 2358, 2355, 2354, 2369, 2371, 2367, 2409, S};
constexpr int kMeshButtons[] = {2313, 2300, 2301, 2304, S, 2317, 2345, 2305, 2322, S, 2321, 2291, S, 2326, S,
                                2311, 2323, 2292, 2274, S};
constexpr int kDanmenButtons[] = {2289, 2290, 2288, 2287, 2286, 2345, S, 2376, S, 2380, 2379, 2377, 2420, S,
                                  2405, 2251, S, 2321, 2291, 2326, S, 2322, 2292, 2323, S};
constexpr int kSliceButtons[] = {2252, 2256, 2250, 2237, 2248, 2249, 2403, 2353, S};
constexpr int kPlanButtons[] = {2295, 2296, 2383, 2315, S};
constexpr int kDekigataButtons[] = {419, 399, 412, 413, S};
constexpr int kOtherButtons[] = {2422, 2370, 2267, 2258, 2419, S};

// Buttons whose caption stands out: vector creation, and the data converters.
constexpr int kGeoSpecial[] = {2409};
constexpr int kOtherSpecial[] = {2258, 2267, 2419};

constexpr int kCategoryRemoved[] = {397};   // the as-built bar is not offered
// The bars keep spans into these arrays, not copies, so the arrays must have static storage that
// outlives every bar.
constexpr std::span<const int> kNone;
constexpr double kCategoryWidthUnits = 48;
constexpr double kToolWidthUnits = 74;

constexpr COLORREF kSpecialTextColor = RGB(181, 230, 29);

// True only when the mode holder exists and has the mode. The hover functions test this first,
// which is why they may call through MainModeHolder() afterwards without a null check.
bool ModeRuns(int id)
{
    CEventModeParent* modes = MainModeHolder();
    return modes && modes->HasMode(id);
}

// 点追加（２点間）: the small point-parameter window, made when it is not open.
void ShowTwoPointWindow()
{
    if (!ModeRuns(MODE_RND_2P)) return;
    // The pointer is not kept here: the constructor stores the object in g_SmallRndParaDlg, and
    // the object deletes itself with its window. The next line tests the global again because
    // creating the window can fail.
    if (!g_SmallRndParaDlg) new CSmallRndParaDlg;
    if (g_SmallRndParaDlg && ::IsWindow(g_SmallRndParaDlg->m_hWnd)) g_SmallRndParaDlg->ShowWindow(SW_SHOW);
}

// 一括編集: the selection-shape palette, and the batch edit taken up again.
void ShowBatchEditPalette()
{
    if (!ModeRuns(MODE_RND_MASS_CHANGE)) return;
    // A null palette hook does not stop the batch edit from being reactivated; ShowSnapInput
    // differs and leaves the mode alone when its show hook is null.
    if (g_ShowSelectionPalette) g_ShowSelectionPalette();
    MainModeHolder()->ReactivateMode(MODE_RND_MASS_CHANGE);
}

// IP 入力, IP 編集, 任意断面: the snap-reference window of the running mode.
template <int Mode>
void ShowSnapInput()
{
    // A null open-query counts as not open. When the window is already open the hover does
    // nothing, so the mode is not reactivated again.
    if ((g_SnapInputWindowOpen && g_SnapInputWindowOpen()) || !ModeRuns(Mode)) return;
    if (!g_ShowSnapInputWindow) return;
    g_ShowSnapInputWindow();
    MainModeHolder()->ReactivateMode(Mode);
}

constexpr stHoverTool kGeoHover[] = {{2349, ShowTwoPointWindow}, {2354, ShowBatchEditPalette}};
// The table holds plain functions without arguments, so the mode is a template argument and each
// entry gets its own instance.
constexpr stHoverTool kDanmenHover[] = {
    {2287, ShowSnapInput<MODE_IP_EDIT>}, {2290, ShowSnapInput<MODE_IP_SET>}, {2380, ShowSnapInput<MODE_RSN_SET>}};
constexpr std::span<const stHoverTool> kNoHover;

} // namespace

IMPLEMENT_DYNAMIC(CSideDlgBar, CKEZDialogBar)

void CSideDlgBar::ShowButtonHelp(CWnd* button)
{
    CKEZDialogBar::ShowButtonHelp(button);
    if (!button || !AfxGetMainWnd() || !g_MainView) return;
    for (const stMenuInfo& e : m_Buttons) {
        // Handles are compared, not pointers, so another CWnd object wrapping the same window
        // still matches.
        if (!e.pButton || e.pButton->m_hWnd != button->m_hWnd) continue;
        for (const stHoverTool& tool : m_HoverTools)
            if (tool.nID == e.nID) tool.show();
        return;
    }
}

BOOL CSideDlgBar::UpdateButtons()
{
    // Removal comes before the layout, so a dropped button leaves no hole in the column.
    for (int id : m_RemovedIds) RemoveButton(id);
    // The as-built bar goes, and with it the frame's as-built menu.
    if (!m_RemovedIds.empty() && g_MainFrame) g_MainFrame->RemoveAsBuiltMenu();
    CompactSeparators();
    ColorButtons(m_SpecialTextIds, kSpecialTextColor);

    // One column of touching buttons; a separator leaves a 2-unit gap.
    const int width = Units(m_dButtonWidthUnits);
    // For three buttons, a separator and one more button, the tops are 10, 32, 54 and 78 units and
    // the final y is 100, which becomes the bar height.
    int y = Units(10);
    for (stMenuInfo& e : m_Buttons) {
        if (e.nID == BAR_SEPARATOR) {
            y += Units(2);
            continue;
        }
        if (!e.pButton) continue;
        // Only a button with a window is moved, but y advances either way, so the bar's size comes
        // out the same before the windows exist.
        if (e.pButton->m_hWnd) e.pButton->SetWindowPos(nullptr, 0, y, width, Units(22), SWP_NOZORDER | SWP_SHOWWINDOW);
        y += Units(22);
    }
    m_nBarWidth = width;
    m_nBarHeight = y;
    return TRUE;
}

#define IMPLEMENT_SIDE_BAR(className, buttons, widthUnits, special, removed, hover) \
    IMPLEMENT_BAR_COMMANDS(className)                                           \
    IMPLEMENT_DYNAMIC(className, CSideDlgBar)                                   \
    BEGIN_MESSAGE_MAP(className, CSideDlgBar)                                   \
        ON_BAR_COMMANDS()                                                       \
    END_MESSAGE_MAP()                                                           \
    className::className() : CSideDlgBar(widthUnits, special, removed, hover) { BuildButtons(buttons, s_nFirstID, s_nLastID); }

IMPLEMENT_SIDE_BAR(CSideCategoryDlgBar, kCategoryButtons, kCategoryWidthUnits, kNone, kCategoryRemoved, kNoHover)
IMPLEMENT_SIDE_BAR(CSideGeoDlgBar, kGeoButtons, kToolWidthUnits, kGeoSpecial, kNone, kGeoHover)
IMPLEMENT_SIDE_BAR(CSideMeshDlgBar, kMeshButtons, kToolWidthUnits, kNone, kNone, kNoHover)
IMPLEMENT_SIDE_BAR(CSideDanmenDlgBar, kDanmenButtons, kToolWidthUnits, kNone, kNone, kDanmenHover)
IMPLEMENT_SIDE_BAR(CSideSliceDlgBar, kSliceButtons, kToolWidthUnits, kNone, kNone, kNoHover)
IMPLEMENT_SIDE_BAR(CSidePlanDlgBar, kPlanButtons, kToolWidthUnits, kNone, kNone, kNoHover)
IMPLEMENT_SIDE_BAR(CSideDekigataDlgBar, kDekigataButtons, kToolWidthUnits, kNone, kNone, kNoHover)
IMPLEMENT_SIDE_BAR(CSideOtherDlgBar, kOtherButtons, kToolWidthUnits, kOtherSpecial, kNone, kNoHover)

#undef IMPLEMENT_SIDE_BAR
