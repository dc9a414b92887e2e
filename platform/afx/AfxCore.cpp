/*
 * Implements run-time class tests and the routing of commands through message maps. OnCmdMsg hands
 * a request to DispatchCmdMsg, which walks the maps from the most derived class to the base and
 * lets FindMessageEntry scan each one. CCmdUI::DoUpdate uses the same route, first to run an
 * update handler and then, if needed, to probe for a command handler.
 */
#include "AfxCore.h"

// ---- Run-time classes -----------------------------------------------------------

const CRuntimeClass CObject::s_runtimeClass = {"CObject", static_cast<int>(sizeof(CObject)), nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const { return &s_runtimeClass; }

// Compares record addresses, not names; a class counts as derived from itself, and a null base
// gives false.
bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base) return true;
    return false;
}

// ---- Update-UI ------------------------------------------------------------------

void CCmdUI::Enable(BOOL) { m_bEnableChanged = TRUE; }
void CCmdUI::SetCheck(int) {}
// Goes through the virtual SetCheck, so a derived class that overrides only that gets radio items
// too.
void CCmdUI::SetRadio(BOOL on) { SetCheck(on ? 1 : 0); }
void CCmdUI::SetText(LPCSTR) {}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;   // separators and the like
    m_bEnableChanged = FALSE;
    BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // If a handler called Enable and then ContinueRouting, handled is FALSE but its choice stands.
    // An override of Enable must set m_bEnableChanged for this to work.
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        // No update handler: enabled exactly when some command handler exists.
        AFX_CMDHANDLERINFO info{nullptr, nullptr};
        BOOL hasHandler = target->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(hasHandler);
    }
    return handled;
}

// ---- Command targets --------------------------------------------------------------

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    // The null base function ends every walk up the maps.
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// The first match wins and ranges include both ends, so order matters where ranges overlap.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP_ENTRY* entries, UINT message, int code, UINT id)
{
    for (const AFX_MSGMAP_ENTRY* e = entries; e->nMessage != 0; ++e) {
        if (e->nMessage == message && e->nCode == code && id >= e->nID && id <= e->nLastID) return e;
    }
    return nullptr;
}

BOOL CCmdTarget::DispatchCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo, LRESULT* result)
{
    // Commands and control notifications are WM_COMMAND entries; notifications
    // of WM_NOTIFY carry their message in the high word of nCode.
    UINT message = WM_COMMAND;
    int code = nCode;
    // A packed 0x004EFFFE becomes WM_NOTIFY with code -2, the SHORT cast restoring the sign.
    // CN_UPDATE_COMMAND_UI (-1) has high word 0xFFFF and stays WM_COMMAND.
    if (HIWORD(static_cast<uintptr_t>(static_cast<unsigned>(nCode))) == WM_NOTIFY) {
        message = WM_NOTIFY;
        code = static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(static_cast<unsigned>(nCode)))));
    }
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(map->lpEntries, message, code, nID);
        if (!e) continue;
        // A probe stops here, before any handler runs.
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            pHandlerInfo->pEntry = e;
            return TRUE;
        }
        LRESULT dummy = 0;
        AfxMessage m{message, 0, 0, nID, code, pExtra, result ? result : &dummy};
        if (message == WM_NOTIFY) {
            // The handler sees the notification header; the caller passes it
            // inside an AFX_NOTIFY record.
            auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
            m.extra = notify->pNMHDR;
            m.result = notify->pResult;
        }
        if (nCode == CN_UPDATE_COMMAND_UI) {
            auto* ui = static_cast<CCmdUI*>(pExtra);
            // Cleared first because the flag, not the handler's return value, decides the answer.
            ui->m_bContinueRouting = FALSE;
            e->handler(this, m);
            return !ui->m_bContinueRouting;
        }
        // A handler that declines ends the search as well; base class maps are not tried.
        return e->handler(this, m) ? TRUE : FALSE;
    }
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return DispatchCmdMsg(nID, nCode, pExtra, pHandlerInfo, nullptr);
}
