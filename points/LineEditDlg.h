#pragma once
// The white-line numbering window (2046 "白線ID設定", modeless) and interaction
// mode 54 that hands it the clicks in the plan view. The window sets how a
// click names the picked point (a new line, continuing a line, triangle
// marks), the width and the next code, and renumbers, erases or saves the
// numbered points (points/LineCodes.h). Its one instance is g_LineEditDlg
// (modes/ToolWindows.h).

#include "modes/ModeBase.h"
#include "platform/afx/Afx.h"

#include <cstdint>

// Mode 54: a left button-up names the point picked near it while the window
// is open; it never ends itself (the window or the next tool ends it).
class CEModeLineNumber : public CEventModeBase {
public:
    void Activate() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
};

class CLineEditDlg : public CDialogEx {
public:
    // Creates the modeless window and sets g_LineEditDlg.
    explicit CLineEditDlg(CWnd* parent = nullptr);
    // Clears g_LineEditDlg and ends mode 54 of the main view.
    ~CLineEditDlg() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    // 閉じる and Esc close the window.
    void OnOK() override;
    void OnCancel() override;

    // The width, the code, the triangle switch and the two start switches as
    // the members and globals stand.
    void UpdateControls();

    int32_t m_Triangle = 0;      // 三角形作成
    int32_t m_LineCount = 0;     // points numbered in the current line or mark
    int32_t m_NumberMode = 0;    // LINE_NUMBER_ (points/LineCodes.h)

protected:
    void OnActivate(UINT state, CWnd* other, BOOL minimized);
    void OnStartNumbering();
    void OnContinueLine();
    void OnEndNumbering();
    void OnTriangle();
    void OnRenumber();
    void OnErase();
    void OnSaveFile();
    void OnCodeEdited();
    void OnWidthEdited();
    DECLARE_MESSAGE_MAP()

private:
    // Mode 0 and an empty line state; the controls follow.
    void EndNumbering();
};

// A click of mode 54 at point (client pixels, mouse flags of the message):
// names the point nearest the click within the pick distance by the window's
// numbering mode. Nothing with Shift or Ctrl in the flags, with Alt held,
// while the progress window exists or without the window. True when it
// changed a name or the line state.
bool RenumberWhiteLinePoints(UINT flags, CPoint point);
