#pragma once
// The eight vertical bars of caption buttons that group the editing and
// calculation commands by theme: a category bar that shows or hides the other
// seven, and one bar each for TIN and point editing, mesh earthwork,
// average-section earthwork, contour slices, plan design, as-built control and
// outside tools. The frame constructs them; this program creates none of them
// as windows, and their queries answer from the button list alone.

#include "ui/KEZDialogBar.h"

// A button whose hover brings back the window of its running tool: what the
// hover does after the help (only while the main frame and view exist).
struct stHoverTool {
    int nID;
    void (*show)();
};

// What the side bars share: a column of touching buttons in the bar's width,
// in the side-bar colours.
class CSideDlgBar : public CKEZDialogBar {
    DECLARE_DYNAMIC(CSideDlgBar)
public:
    BOOL UpdateButtons() override;
    // The help, then the button's hover tool.
    void ShowButtonHelp(CWnd* button) override;

protected:
    CSideDlgBar(double buttonWidthUnits, std::span<const int> specialTextIds, std::span<const int> removedIds,
                std::span<const stHoverTool> hoverTools)
        : m_dButtonWidthUnits(buttonWidthUnits), m_SpecialTextIds(specialTextIds), m_RemovedIds(removedIds),
          m_HoverTools(hoverTools) {}

    double m_dButtonWidthUnits;
    std::span<const int> m_SpecialTextIds;   // buttons with the highlight caption colour
    std::span<const int> m_RemovedIds;       // buttons the layout drops first
    std::span<const stHoverTool> m_HoverTools;
};

// Windows of tools whose classes come with their own features: the
// selection-shape palette of the batch edit (dialog 2101; shown, made first
// when needed) and the snap-reference input of alignment editing (made and
// shown). Null until the program has them; the hover then only shows help.
extern void (*g_ShowSelectionPalette)();
extern void (*g_ShowSnapInputWindow)();
extern bool (*g_SnapInputWindowOpen)();

// One side bar: its template, button list and class-wide command range.
#define DECLARE_SIDE_BAR(className, templateId)                                  \
    constexpr UINT IDD_##className = templateId;                                 \
    class className : public CSideDlgBar {                                       \
        DECLARE_DYNAMIC(className)                                               \
    public:                                                                      \
        className();                                                             \
        DECLARE_BAR_COMMANDS()                                                   \
        DECLARE_MESSAGE_MAP()                                                    \
    };

DECLARE_SIDE_BAR(CSideCategoryDlgBar, 177)
DECLARE_SIDE_BAR(CSideGeoDlgBar, 178)
DECLARE_SIDE_BAR(CSideMeshDlgBar, 218)
DECLARE_SIDE_BAR(CSideDanmenDlgBar, 219)
DECLARE_SIDE_BAR(CSideSliceDlgBar, 220)
DECLARE_SIDE_BAR(CSidePlanDlgBar, 221)
DECLARE_SIDE_BAR(CSideDekigataDlgBar, 222)
DECLARE_SIDE_BAR(CSideOtherDlgBar, 223)

#undef DECLARE_SIDE_BAR
