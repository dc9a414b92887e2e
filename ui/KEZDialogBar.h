#pragma once
// The command bars of the main window share one base: a dialog bar whose
// owner-drawn buttons post their command ids to the main frame, take their
// enabled and checked states from the frame's update-UI rules, show a prompt
// in status-bar pane 0 and a tool tip while the mouse rests on them, and may
// open a drop-down menu. A derived bar gives its button list (constructor) and
// its UpdateButtons (removals, colours, placement). Sizes are in size units
// (the system icon width / 32, each size truncated).

#include "platform/afx/Afx.h"
#include "ui/OwnerDrawButtons.h"

#include <span>
#include <vector>

class CColorMenuButton;

constexpr int BAR_SEPARATOR = -1;        // button-list id of a separator

// Colours of the caption-button bars.
constexpr COLORREF BAR_FACE_COLOR = RGB(102, 102, 102);
constexpr COLORREF BAR_TEXT_COLOR = RGB(255, 255, 255);
constexpr COLORREF BAR_HOVER_TEXT_COLOR = RGB(0, 0, 0);

// One entry of a bar's button list, in display order.
struct stMenuInfo {
    int nID;                        // command id = control id of the template button; BAR_SEPARATOR
    CColorMenuButton* pButton;      // owned by the bar; null for a separator and a removed button
};

// A menu that opens from a button.
struct stDropDownInfo {
    int nID;                        // command id of the button
    int nMenuID;                    // menu resource; its sub-menu 0 is shown
    CWnd* pTarget;                  // receives the menu's commands (the main frame)
};

// A hover text the frame gives a button in place of its string-table entry.
struct stBarHelpText {
    int nID;
    CString text;
};

// A bar button: caption or icon, hover and check looks, optional drop-down part.
class CColorMenuButton : public CColorButton {
public:
    CColorMenuButton();
    ~CColorMenuButton() override;

    bool m_bChecked = false;
    bool m_bHover = false;
    COLORREF m_HoverFaceColor = RGB(255, 255, 255);
    COLORREF m_HoverTextColor = RGB(0, 0, 0);
    // Face of a checked button; CLR_INVALID: the hover face.
    COLORREF m_CheckedFaceColor = CLR_INVALID;
    bool m_bHasArrow = false;
    int m_nArrowWidth = 0;
    double m_dScale;
    bool m_bHasIcon = false;
    int m_nIconWidth = 0;
    int m_nIconHeight = 0;
    int m_nIconMarginLeft = 0;
    int m_nIconMarginTop = 0;
    int m_nIconMarginRight = 0;
    int m_nIconMarginBottom = 0;
    HICON m_hIcon = nullptr;
    HICON m_hDisabledIcon = nullptr;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    // Icon id at cx x cy units with margins in units (they become the button's
    // icon size and margins); null when missing.
    HICON LoadScaledIcon(UINT iconId, double cx, double cy, double left, double top, double right, double bottom);

protected:
    int U(double n) const { return static_cast<int>(n * m_dScale); }
    COLORREF CheckedFace() const { return m_CheckedFaceColor == CLR_INVALID ? m_HoverFaceColor : m_CheckedFaceColor; }
    void DrawArrow(CDC* dc, const CRect& r, COLORREF color);
    void DrawCaptionForm(CDC* dc, LPDRAWITEMSTRUCT dis);
    void DrawIconForm(CDC* dc, LPDRAWITEMSTRUCT dis);
    class CKEZDialogBar* Bar() const;

    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);
    LRESULT OnMouseLeaveMsg(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

class CKEZDialogBar : public CDialogBar {
    DECLARE_DYNAMIC(CKEZDialogBar)
public:
    CKEZDialogBar();
    ~CKEZDialogBar() override;

    int m_nBarWidth = 0;
    int m_nBarHeight = 0;
    int m_nHoverID = -1;
    std::vector<stBarHelpText> m_HelpTable;
    CToolTipCtrl m_ToolTip;
    CString m_strTipText;
    CArray<stDropDownInfo> m_DropDowns;
    CArray<stMenuInfo> m_Buttons;
    int m_nDropDownID = 0;          // button whose drop-down menu opened last

    // Creates the bar from its template, its tool tip (one tool: the bar), binds
    // the buttons and lays the bar out once.
    virtual BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
    BOOL PreTranslateMessage(MSG* msg) override;
    CSize CalcFixedLayout(BOOL stretch, BOOL horizontal) override;
    virtual void ShowDropDownMenu(stDropDownInfo* dropDown, RECT* rect);
    virtual void ShowButtonHelp(CWnd* button);
    virtual BOOL UpdateButtons() { return TRUE; }

    // Must come before the layout, which gives only these buttons an arrow part.
    void AddDropDown(int id, int menuId);
    BOOL RemoveButton(int id);
    BOOL GetButtonRect(int id, RECT* rect);
    BOOL IsButtonEnabled(int id);
    int GetButtonCheck(int id);
    void OpenButtonDropDown(CColorMenuButton* button);
    stDropDownInfo* FindDropDown(int id);
    CColorMenuButton* FindButton(int id);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // Fills the button list with ids (BAR_SEPARATOR for separators), a fresh
    // button for each, and widens the class-wide command range [lo, hi].
    void BuildButtons(std::span<const int> ids, UINT& lo, UINT& hi);
    // Drops separators that follow no kept button since the last kept one.
    void CompactSeparators();
    // Gives every button the caption-bar colours, then the buttons of
    // specialIds the caption colour special; each colour is written only when
    // it differs, and a button that changed is repainted at once.
    void ColorButtons(std::span<const int> specialIds, COLORREF special);
    // Relays msg to the tool tip; TRUE to swallow it (every key press).
    BOOL RelayAndFilter(MSG* msg, bool swallowKeys);
    // The hover help of the button with this command id.
    void ShowHelpFor(int id);
    // Handlers of the derived bars' command ranges.
    void PostCommandToFrame(UINT id);
    void RouteUpdateToFrame(CCmdUI* cmdUI);
    // Extent of text in the bar's font (0 x 0 when the bar has no font).
    CSize BarTextExtent(const char* text);

    void OnRButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);
    void OnMouseLeave();
    void OnToolTipNeedText(UINT id, NMHDR* nm, LRESULT* result);
    DECLARE_MESSAGE_MAP()
};

// Starts hover and leave tracking of a bar or bar button (hover time 1 ms).
void TrackBarMouse(HWND hwnd);

// A derived bar's class-wide command range and its two message-map entries: a
// click posts the command to the main frame, update-UI asks the main frame.
#define DECLARE_BAR_COMMANDS()                                                  \
protected:                                                                      \
    static UINT s_nFirstID;                                                     \
    static UINT s_nLastID;                                                      \
    void OnBarCommand(UINT id) { PostCommandToFrame(id); }                      \
    void OnUpdateBarCommand(CCmdUI* cmdUI) { RouteUpdateToFrame(cmdUI); }
#define IMPLEMENT_BAR_COMMANDS(className)                                       \
    UINT className::s_nFirstID = 0;                                             \
    UINT className::s_nLastID = 0;
// The entries are made at the map's first use, after the constructor set the range.
#define ON_BAR_COMMANDS()                                                       \
    ON_COMMAND_RANGE(s_nFirstID, s_nLastID, OnBarCommand)                       \
    ON_UPDATE_COMMAND_UI_RANGE(s_nFirstID, s_nLastID, OnUpdateBarCommand)
