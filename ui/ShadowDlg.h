#pragma once
// A message box shown from the centre of the main view, whichever window asks,
// with the caller's caption: an invisible dialog that shrinks to a point there
// and shows the box from it.

#include "platform/afx/Afx.h"

class CShadowDlg : public CDialogEx {
public:
    CShadowDlg(const char* title, const char* message, UINT style, CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_Title;
    CString m_Message;
    UINT m_Style;
};
