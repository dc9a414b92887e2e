// The press point of the click modes, the shared click guards, and the wait and
// moved-aside cursors around long or modal work inside a mode's handler.

#include "modes/PressMode.h"

#include "ui/Progress.h"

#include <cstdlib>

void CEPressModeBase::OnLButtonDown(UINT, CPoint point) { m_Press = point; }

void CERectPressModeBase::OnLButtonDown(UINT flags, CPoint point)
{
    CEPressModeBase::OnLButtonDown(flags, point);
    m_Rect.OnLButtonDown(flags, point);
}

void CERectPressModeBase::OnMouseMove(UINT flags, CPoint point) { m_Rect.OnMouseMove(flags, point); }

bool CEPressModeBase::IsClick(CPoint release) const
{
    if (m_Press.x == INT_MIN) return false;
    return IsModeClick(m_Press, release);
}

bool KeyHeld(int virtualKey) { return GetAsyncKeyState(virtualKey) < 0; }

bool AltHeld() { return KeyHeld(VK_MENU); }

bool ClickRefused(UINT flags, UINT refusedKeys) { return g_ProgressHwnd || (flags & refusedKeys) || AltHeld(); }

CModeWaitCursor::CModeWaitCursor() : m_Old(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}

CModeWaitCursor::~CModeWaitCursor() { SetCursor(m_Old); }

CCursorAside::CCursorAside()
{
    if (!GetCursorPos(&m_Old)) return;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int step = width / 4;
    SetCursorPos(m_Old.x > width / 2 ? m_Old.x - step : m_Old.x + step, m_Old.y);
    m_Moved = true;
}

CCursorAside::~CCursorAside()
{
    if (m_Moved) SetCursorPos(m_Old.x, m_Old.y);
}
