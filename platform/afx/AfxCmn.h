#pragma once
// The framework's tool-tip control over the window system's tool tips
// (platform/user/CommCtrl.h).

#include "platform/afx/AfxWin.h"
#include "platform/user/CommCtrl.h"

class CToolTipCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    // A pop-up tool-tip window owned by parent's top-level window.
    BOOL Create(CWnd* parent, DWORD style = 0);
    // Without a rectangle and id the tool is the window itself (TTF_IDISHWND)
    // and that window hears TTN_NEEDTEXT; otherwise the tool is rect (client
    // coordinates of wnd) with id. text may be LPSTR_TEXTCALLBACK.
    BOOL AddTool(CWnd* wnd, LPCSTR text = LPSTR_TEXTCALLBACK, LPCRECT rect = nullptr, UINT_PTR toolId = 0);
    // The window tool is the tool (TTF_IDISHWND); owner hears TTN_NEEDTEXT.
    BOOL AddWindowTool(CWnd* owner, CWnd* tool, LPCSTR text = LPSTR_TEXTCALLBACK);
    void DelTool(CWnd* wnd, UINT_PTR toolId = 0);
    void UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR toolId = 0);
    int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
    void RelayEvent(LPMSG msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
    void Activate(BOOL active) { SendMessage(TTM_ACTIVATE, active); }
    void Pop() { SendMessage(TTM_POP); }
    void Update() { SendMessage(TTM_UPDATE); }
    void Popup() { SendMessage(TTM_POPUP); }
    int SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
    void SetDelayTime(UINT ms) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, static_cast<LPARAM>(ms)); }
    void SetDelayTime(DWORD which, int ms) { SendMessage(TTM_SETDELAYTIME, which, ms); }
    int GetDelayTime(DWORD which) const { return static_cast<int>(SendMessage(TTM_GETDELAYTIME, which)); }

private:
    static TOOLINFO ToolInfo(CWnd* wnd, LPCSTR text, LPCRECT rect, UINT_PTR toolId);
};
