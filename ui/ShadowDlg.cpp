#include "ui/ShadowDlg.h"

#include "app/TerravaView.h"

CShadowDlg::CShadowDlg(const char* title, const char* message, UINT style, CWnd* parent)
    : CDialogEx(123, parent), m_Title(title), m_Message(message), m_Style(style)
{
}

BOOL CShadowDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    if (!g_MainView || !IsWindow(SafeHwnd(g_MainView))) return TRUE;   // the note and OK stay visible
    CRect view;
    g_MainView->GetWindowRect(&view);
    ShowWindow(SW_SHOW);
    MoveWindow((view.left + view.right) / 2, (view.top + view.bottom) / 2, 0, 0);
    OnOK();
    return TRUE;
}

void CShadowDlg::OnOK()
{
    // The framework's boxes take the application's name as caption: ours for now.
    CWinApp* app = AfxGetApp();
    const char* oldName = app ? app->m_pszAppName : nullptr;
    if (app) app->m_pszAppName = m_Title.GetString();
    const int answer = AfxMessageBox(m_Message, m_Style);
    if (app) app->m_pszAppName = oldName;
    EndDialog(answer);
}
