#pragma once
// The small modeless window "入力設定" (dialog 2466) of the two-point input:
// the name new points get and the DXF snap of a click (the same settings as
// the point-input settings window). One window at a time: making a second
// destroys the first. The object deletes itself when its window goes.
//
// It opens from button 2349 of the geography side bar while the two-point
// mode runs; the frame does not create that bar yet, so nothing in the
// program opens it so far.

#include "ui/PointInputSettings.h"

constexpr int DLG_SMALL_RND_PARA = 2466;

class CSmallRndParaDlg : public CPointNameSnapDlg {
public:
    CSmallRndParaDlg();
    ~CSmallRndParaDlg() override;
    BOOL OnInitDialog() override;

protected:
    void OnCancel() override { DestroyWindow(); }
    void OnOK() override {}
    void PostNcDestroy() override;
    void OnClose() { DestroyWindow(); }
    DECLARE_MESSAGE_MAP()
};

extern CSmallRndParaDlg* g_SmallRndParaDlg;

// Where the window goes: its right edge one pixel left of the main view's
// client right edge; vertically centred on the side bar's button 2349 when the
// cursor lies inside the visible main frame and the bar has that button, else
// on the view's client area. Screen coordinates; the size is kept.
CPoint SmallRndParaPosition(CSize size);
