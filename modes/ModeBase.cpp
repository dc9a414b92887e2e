// The mode base with its rubber-band pen and brush, and the helpers every mode
// shares: prompt, cursor, click test, key-handled byte, ending itself.

#include "modes/ModeBase.h"

#include "app/TerravaView.h"
#include "modes/ModeHolder.h"
#include "ui/AlphaMessage.h"

#include <cstdlib>

namespace {

// COLORREF keeps blue in the high byte and red in the low one, so 0x00A5FF is red 255, green 165,
// blue 0.
constexpr COLORREF RUBBER_COLOUR = 0x00A5FF;      // orange
constexpr DWORD RUBBER_DASHES[] = {4, 2, 4, 2};   // pixels on, off, on, off

} // namespace

// ---- The base --------------------------------------------------------------------------

void InitRubberBandPenBrush(CPen* pen, CBrush* brush)
{
    // The brush has to exist first, because the pen takes its colour from the LOGBRUSH read back
    // out of it.
    brush->CreateSolidBrush(RUBBER_COLOUR);
    LOGBRUSH log{};
    brush->GetLogBrush(&log);
    pen->CreatePen(PS_GEOMETRIC | PS_USERSTYLE, 1, &log, static_cast<int>(std::size(RUBBER_DASHES)), RUBBER_DASHES);
}

CEventModeBase::CEventModeBase() { InitRubberBandPenBrush(&m_RubberPen, &m_RubberBrush); }

CEventModeBase::~CEventModeBase() = default;

void CEventModeBase::OnLButtonDown(UINT, CPoint) {}
void CEventModeBase::OnLButtonUp(UINT, CPoint) {}
void CEventModeBase::OnLButtonDblClk(UINT, CPoint) {}
void CEventModeBase::OnMouseMove(UINT, CPoint) {}
void CEventModeBase::OnRButtonDblClk(UINT, CPoint) {}
int CEventModeBase::OnSetCursor(CWnd*, UINT, UINT) { return 0; }
void CEventModeBase::UpdateCommandUI() {}
void CEventModeBase::DrawBackBuffer() {}
void CEventModeBase::DrawOverlay(CDC*) {}
void CEventModeBase::OnKeyDown(UINT, UINT, UINT) {}
void CEventModeBase::OnTimer(UINT_PTR) {}
void CEventModeBase::OnEnd() {}

// ---- Conventions -----------------------------------------------------------------------

void ShowModePrompt(const char* text, bool persistent, UINT boxStyle, int viewMask)
{
    // A prompt that is not persistent leaves both fields untouched, so viewMask has no effect on
    // it. They are set before the text is shown.
    if (persistent) {
        g_AlphaMessage.m_AutoHide = false;
        g_AlphaMessage.m_ViewMask = viewMask;
    }
    // boxStyle matters only in the message box, which is modal: the caller then waits here until
    // the user closes it.
    if (g_AlphaMessageReady)
        ShowAlphaMessage(text);
    else
        AfxMessageBox(text, boxStyle);
}

int SetModeCursor(UINT cursorId)
{
    ::SetCursor(AfxGetApp() ? AfxGetApp()->LoadCursor(cursorId)
                            : ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(cursorId)));
    return 1;
}

bool IsModeClick(CPoint press, CPoint release)
{
    // Each axis is tested separately and the limit is included: an offset of (10, 10) is still a
    // click, (11, 0) already a drag.
    return std::abs(release.x - press.x) <= MODE_CLICK_SLOP && std::abs(release.y - press.y) <= MODE_CLICK_SLOP;
}

void MarkKeyHandled()
{
    if (g_MainView) g_MainView->m_KeyHandled = 1;
}

void EndOwnMode(int id)
{
    // RemoveMode also closes the window bound to the modes and activates whichever mode is then in
    // front.
    if (CEventModeParent* holder = MainModeHolder()) holder->RemoveMode(id);
}
