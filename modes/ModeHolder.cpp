#include "modes/ModeHolder.h"

#include "app/TerravaView.h"
#include "platform/afx/Afx.h"
#include "ui/AlphaMessage.h"

#include <algorithm>
#include <new>

namespace {

// A mode that only takes the events away from the modes beneath it.
class CEmptyMode : public CEventModeBase {
public:
    void Activate() override {}
};

// Destroys the window a slot points to when it exists and is enabled; a disabled
// window (showing a modal dialog) is left.
void CloseWindowIn(CWnd** slot)
{
    if (!slot || !*slot) return;
    CWnd* window = *slot;
    if (IsWindow(SafeHwnd(window)) && window->IsWindowEnabled()) window->DestroyWindow();
}

} // namespace

CEventModeParent::CEventModeParent() { std::fill(std::begin(m_BarEnabled), std::end(m_BarEnabled), 1); }

CEventModeParent::~CEventModeParent()
{
    ResetModes();
    CloseExtraWindows();
}

CEventModeBase* CEventModeParent::CreateMode(int id)
{
    if (HasMode(id)) return nullptr;
    switch (id) {
    case MODE_SAMPLE:
    case MODE_TRI_CALC:
        return new (std::nothrow) CEmptyMode;
    default:
        return nullptr;
    }
}

bool CEventModeParent::StartMode(int id, CWnd** window, bool exclusive)
{
    HideAlphaMessage();
    ResetModes();
    CEventModeBase* mode = CreateMode(id);
    if (window) {
        if (exclusive) {
            CloseBoundWindow();
            m_BoundWindow = window;
        } else {
            m_ExtraWindows.push_back(window);
        }
    }
    if (mode) m_Modes.push_back({id, mode});
    ActivateFront();
    return mode || window || !exclusive;
}

bool CEventModeParent::PushOneShotMode(int id)
{
    CEventModeBase* mode = CreateMode(id);
    if (!mode) return false;
    mode->m_OneShot = 1;
    m_Modes.insert(m_Modes.begin(), {id, mode});
    ActivateFront();
    return true;
}

void CEventModeParent::RemoveMode(int id)
{
    HideAlphaMessage();
    CloseBoundWindow();
    m_BoundWindow = nullptr;
    for (auto it = m_Modes.begin(); it != m_Modes.end();) {
        if (it->id == id) {
            delete it->mode;
            it = m_Modes.erase(it);
        } else {
            ++it;
        }
    }
    ActivateFront();
}

void CEventModeParent::ResetModes()
{
    HideAlphaMessage();
    CloseBoundWindow();
    m_BoundWindow = nullptr;
    std::vector<stModeEntry> modes;
    modes.swap(m_Modes);
    for (const stModeEntry& e : modes) delete e.mode;
    std::fill(std::begin(m_BarEnabled), std::end(m_BarEnabled), 1);
}

bool CEventModeParent::HasMode(int id) const
{
    return std::any_of(m_Modes.begin(), m_Modes.end(), [id](const stModeEntry& e) { return e.id == id; });
}

int CEventModeParent::FrontModeId() const { return m_Modes.empty() ? 0 : m_Modes.front().id; }

void CEventModeParent::CloseExtraWindows()
{
    std::vector<CWnd**> windows;
    windows.swap(m_ExtraWindows);
    for (CWnd** slot : windows) CloseWindowIn(slot);
}

void CEventModeParent::CloseBoundWindow() { CloseWindowIn(m_BoundWindow); }

void CEventModeParent::ActivateFront()
{
    if (!m_Modes.empty() && m_Modes.front().mode) m_Modes.front().mode->Activate();
}

void CEventModeParent::Draw()
{
    if (CEventModeBase* mode = Front()) mode->Draw();
}

void CEventModeParent::DrawOverlay(CDC* dc)
{
    if (CEventModeBase* mode = Front()) mode->DrawOverlay(dc);
}

void CEventModeParent::LButtonDown(UINT flags, POINT point)
{
    if (CEventModeBase* mode = Front()) mode->LButtonDown(flags, point);
}

void CEventModeParent::LButtonUp(UINT flags, POINT point)
{
    CEventModeBase* mode = Front();
    if (!mode) return;
    mode->LButtonUp(flags, point);
    // The mode may have ended the modes itself; only the same front entry goes.
    if (Front() == mode && mode->m_OneShot) {
        m_Modes.erase(m_Modes.begin());
        delete mode;
        ActivateFront();
    }
}

void CEventModeParent::MouseMove(UINT flags, POINT point)
{
    if (CEventModeBase* mode = Front()) mode->MouseMove(flags, point);
}

void CEventModeParent::LButtonDblClk(UINT flags, POINT point)
{
    if (CEventModeBase* mode = Front()) mode->LButtonDblClk(flags, point);
}

void CEventModeParent::RButtonDblClk(UINT flags, POINT point)
{
    if (CEventModeBase* mode = Front()) mode->RButtonDblClk(flags, point);
}

void CEventModeParent::KeyDown(UINT key, uint8_t* handled)
{
    if (CEventModeBase* mode = Front()) mode->KeyDown(key, handled);
}

int CEventModeParent::SetCursor()
{
    CEventModeBase* mode = Front();
    return mode ? mode->SetCursor() : 0;
}

void CEventModeParent::Timer(UINT_PTR id)
{
    if (CEventModeBase* mode = Front()) mode->Timer(id);
}

CEventModeParent* MainModeHolder() { return g_MainView ? &g_MainView->m_Modes : nullptr; }

void CloseModelessWindows()
{
    if (CEventModeParent* holder = MainModeHolder()) holder->CloseExtraWindows();
}
