#include "tin/TinUi.h"

#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "frame/MainFrm.h"
#include "platform/afx/Afx.h"
#include "ui/AlphaMessage.h"

HWND TinMessageOwner()
{
    return (g_MainFrame && IsWindow(g_MainFrame->m_hWnd)) ? g_MainFrame->m_hWnd : nullptr;
}

int TinMessageBox(const char* text, UINT type) { return MessageBox(TinMessageOwner(), text, "", type); }

void SetTinStatusText(const char* text)
{
    if (TinMessageOwner()) g_MainFrame->SetMessageText(text);
}

void ShowWaitCursor(bool wait) { SetCursor(LoadCursor(nullptr, wait ? IDC_WAIT : IDC_ARROW)); }
