#pragma once
// The framework's object model: run-time classes, command targets with
// message maps, and the update-UI object. Message-map entries carry a small
// function that unpacks the message and calls the member of the class that
// declared the entry, so handlers keep their usual signatures.

#include "platform/base/CString.h"
#include "platform/user/WinUser.h"

class CObject;
class CCmdTarget;
class CCmdUI;
class CMenu;
class CWnd;

// ---- Run-time classes -----------------------------------------------------------

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    CObject* (*m_pfnCreateObject)();
    const CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    bool IsDerivedFrom(const CRuntimeClass* base) const;
};

#define RUNTIME_CLASS(class_name) (&class_name::s_runtimeClass)

#define DECLARE_DYNAMIC(class_name) \
public:                             \
    static const CRuntimeClass s_runtimeClass; \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                      \
    const CRuntimeClass class_name::s_runtimeClass = {#class_name, static_cast<int>(sizeof(class_name)),  \
                                                      nullptr, RUNTIME_CLASS(base_class_name)};           \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                    \
    CObject* class_name::CreateObject() { return new class_name; }                                         \
    const CRuntimeClass class_name::s_runtimeClass = {#class_name, static_cast<int>(sizeof(class_name)),  \
                                                      &class_name::CreateObject, RUNTIME_CLASS(base_class_name)}; \
    const CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

class CObject {
public:
    static const CRuntimeClass s_runtimeClass;
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
};

// ---- Message maps -------------------------------------------------------------------

// Notification codes of command routing.
constexpr int CN_COMMAND = 0;
constexpr int CN_UPDATE_COMMAND_UI = -1;

// Arguments of one dispatched message, and the result the handler leaves.
struct AfxMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT cmdId;     // command or control id (WM_COMMAND, WM_NOTIFY, update-UI)
    int code;       // notification code
    void* extra;    // CCmdUI* for update-UI, NMHDR* for WM_NOTIFY
    LRESULT* result;
};

// What WM_NOTIFY routing passes as pExtra to OnCmdMsg.
struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Calls the handler; false means it declined (ON_COMMAND_EX answering FALSE).
using AfxHandler = bool (*)(CCmdTarget* target, const AfxMessage& m);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;   // WM_COMMAND, WM_NOTIFY, a window message; 0 ends the table
    int nCode;       // notification code (commands and notifications)
    UINT nID;        // first command or control id
    UINT nLastID;    // last id of a range
    AfxHandler handler;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                            \
protected:                                               \
    static const AFX_MSGMAP* GetThisMessageMap();        \
    const AFX_MSGMAP* GetMessageMap() const override;    \
    friend struct AfxMapAccess;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                           \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }    \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                      \
    {                                                                                   \
        using ThisClass = theClass;                                                     \
        using TheBaseClass = baseClass;                                                 \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                               \
            {0, 0, 0, 0, nullptr}                                                       \
        };                                                                              \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                             \
    }

// The handler of an entry: a captureless lambda that casts the target.
#define AFX_HANDLER(body) [](CCmdTarget* _t, const AfxMessage& _m) -> bool { \
        [[maybe_unused]] ThisClass* _this = static_cast<ThisClass*>(_t);       \
        (void)_m;                                                              \
        body                                                                   \
    }

#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AFX_HANDLER(_this->memberFxn(); return true;)},
#define ON_COMMAND_EX(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AFX_HANDLER(return _this->memberFxn(_m.cmdId) != 0;)},
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), AFX_HANDLER(_this->memberFxn(_m.cmdId); return true;)},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                       \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), static_cast<UINT>(id),             \
     AFX_HANDLER(_this->memberFxn(static_cast<CCmdUI*>(_m.extra)); return true;)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                         \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, static_cast<UINT>(id), static_cast<UINT>(idLast),         \
     AFX_HANDLER(_this->memberFxn(static_cast<CCmdUI*>(_m.extra)); return true;)},
#define ON_CONTROL(code, id, memberFxn) \
    {WM_COMMAND, static_cast<int>(code), static_cast<UINT>(id), static_cast<UINT>(id), AFX_HANDLER(_this->memberFxn(); return true;)},
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) \
    {WM_COMMAND, static_cast<int>(code), static_cast<UINT>(id), static_cast<UINT>(idLast), AFX_HANDLER(_this->memberFxn(_m.cmdId); return true;)},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// Notifications (WM_NOTIFY): memberFxn(NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, memberFxn)                                                            \
    {WM_NOTIFY, static_cast<int>(code), static_cast<UINT>(id), static_cast<UINT>(id),            \
     AFX_HANDLER(_this->memberFxn(static_cast<NMHDR*>(_m.extra), _m.result); return true;)},
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                              \
    {WM_NOTIFY, static_cast<int>(code), static_cast<UINT>(id), static_cast<UINT>(idLast),        \
     AFX_HANDLER(_this->memberFxn(_m.cmdId, static_cast<NMHDR*>(_m.extra), _m.result); return true;)},
// Reflected to the control itself: code with id 0 in the control's own map.
constexpr UINT AFX_REFLECT_NOTIFY = 0xFFFFFFFE;
constexpr UINT AFX_REFLECT_COMMAND = 0xFFFFFFFD;
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                        \
    {WM_NOTIFY, static_cast<int>(code), AFX_REFLECT_NOTIFY, AFX_REFLECT_NOTIFY,                  \
     AFX_HANDLER(_this->memberFxn(static_cast<NMHDR*>(_m.extra), _m.result); return true;)},
#define ON_CONTROL_REFLECT(code, memberFxn)                                                       \
    {WM_COMMAND, static_cast<int>(code), AFX_REFLECT_COMMAND, AFX_REFLECT_COMMAND,               \
     AFX_HANDLER(_this->memberFxn(); return true;)},

// Any message: LRESULT memberFxn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
    {static_cast<UINT>(message), 0, 0, 0, AFX_HANDLER(*_m.result = _this->memberFxn(_m.wParam, _m.lParam); return true;)},

// ---- Update-UI --------------------------------------------------------------------------

// Asks the handlers of a command for its state: enabled, checked (0, 1 or 2)
// and text. Menus, bars and panes derive their own kind; the base records.
class CCmdUI {
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(LPCSTR text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Routes the update through target; a command without any handler is
    // disabled when disableIfNoHandler is set. TRUE when a handler answered.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};

// ---- Command targets --------------------------------------------------------------------

// What a probe for a handler learns (OnCmdMsg with a handler-info pointer
// answers without calling the handler).
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    const AFX_MSGMAP_ENTRY* pEntry;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // Routes a command, a control notification (nCode) or an update-UI request
    // (CN_UPDATE_COMMAND_UI with pExtra a CCmdUI*) through this target's map.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

protected:
    // The map search shared by every target.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP_ENTRY* entries, UINT message, int code, UINT id);
    BOOL DispatchCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo, LRESULT* result);
};

// Ids for the framework's own messages.
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
constexpr UINT WM_SETMESSAGESTRING = 0x0362;
constexpr UINT WM_KICKIDLE = 0x036A;
