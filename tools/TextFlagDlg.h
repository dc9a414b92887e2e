#pragma once
// The text-flag window (テキストフラグ): adds, edits and deletes the flags of
// tools/TextFlags.h with the clicks of mode 43, reads and saves ".TFG" files,
// sets the leader of every flag at once and the four flag colours and three
// text sizes. Modeless, one at a time (g_TextFlagDlg); bound to mode 43, which
// ends when the window goes. The plain mode's flag pick is here too.

#include "platform/afx/Afx.h"
#include "render/ViewState.h"
#include "tools/TextFlags.h"
#include "ui/ColorSwatches.h"
#include "ui/DlgNumbers.h"

#include <cstdint>

constexpr int32_t EDIT_OP_TEXT_FLAG = 0x40000;   // g_EditOp while mode 43 runs

// What a click in the view does.
enum TextFlagOperation : int32_t {
    TEXT_FLAG_OP_NONE = 0,   // after opening: clicks change nothing
    TEXT_FLAG_OP_ADD = 1,
    TEXT_FLAG_OP_EDIT = 2,
    TEXT_FLAG_OP_DELETE = 3,
};

class CTextFlg : public CDialogEx {
public:
    enum { IDD = 2111 };
    CTextFlg();
    ~CTextFlg() override;

    // Mode 43: button-down, mouse move and button-up in the view.
    void ModeMouse(UINT message, UINT flags, CPoint point);
    // Applies a click of the mode by the operation chosen.
    void OnViewClick();
    // Puts a dragged flag that was not registered back where it was.
    void RestoreMovedFlag();
    // The marker of the pending or dragged position: a 6 x 6 orange square.
    void DrawCursor(CDC* dc);
    // The table into a ".TFG" file, the pending edit dropped first. False when
    // no file was chosen or the write failed (said): the flags stay unsaved.
    bool SaveTable();

    int32_t Operation() const { return m_Operation; }
    bool Modified() const { return g_TextFlagsModified; }
    bool Expanded() const { return m_Expanded; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    void OnOK() override;
    void OnCancel() override;
    void OnPaint();
    void OnLButtonUp(UINT flags, CPoint point);
    void OnOperation(UINT id);
    void OnColorRadio(UINT id);
    void OnReadFile();
    void OnSaveFile();
    void OnBrowseLink();
    void OnRegister();
    void OnCancelEdit();
    void OnClose();
    void OnSizeClass();
    void OnEditLeft(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    bool CursorPosition(UINT flags, CPoint point, double* X, double* Y, double* Z) const;
    void Collapse();
    void Expand();
    void ShowSizePixels();
    bool TakeNumbers(stTextFlag& f);
    void ReadFields(stTextFlag& f, const stTextFlag& typed);
    void DeleteFlag(int32_t index);

    CComboBox m_SizeCombo;
    CSwatchSet m_Swatches;
    double m_X = 0, m_Y = 0, m_Z = 0;
    CShownNumbers m_Shown;   // the position as last shown (m_X .. m_Z hold it exactly)
    int32_t m_Leader = 50;
    int32_t m_Color = 1;
    int32_t m_SizeClass = 1;
    int32_t m_Operation = TEXT_FLAG_OP_NONE;
    bool m_Expanded = false;
    int32_t m_Picked = 0;      // flag under the last press; -1 a new position is pending
    bool m_Moved = false;      // the mouse went more than 4 pixels from the press
    int32_t m_MovedFlag = 0;   // flag dragged to a place not registered yet
    double m_SavedX = 0, m_SavedY = 0, m_SavedZ = 0;
    int32_t m_SavedSize = 0;
    double m_DragZ = 0;
    CPoint m_Down;
    CPoint m_Click;
    stViewVertex m_Cursor{};
};

// Mode 43's mouse: nothing without the window or while Alt is held.
void TextFlagModeMouse(UINT message, UINT flags, CPoint point);
// Mode 43's overlay.
void DrawTextFlagCursor(CDC* dc);
// The plain mode's pick: nothing with Ctrl or Alt held; the flag within 30
// pixels (sum of the x and y distances, in 3D also at its label) becomes the
// selected flag, and the view is repainted.
void PickTextFlagAt(UINT flags, CPoint point);
// Before the flags go (the program ends, another data set replaces them): the
// question about unsaved flags, with or without the window. False when a save
// was chosen and not made: the flags stay, and so should whatever asked.
bool TextFlagsMayGo();
// The file linked to flag index (1-based); "" when none.
const char* TextFlagLinkedFile(int32_t index);
