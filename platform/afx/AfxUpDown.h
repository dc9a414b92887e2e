#pragma once
// The up-down control of the dialogs (template control of class UPDOWN_CLASS).

#include "platform/afx/Afx.h"
#include "platform/user/UpDown.h"

// A dialog hears the steps through ON_NOTIFY(UDN_DELTAPOS, id, handler), whose
// NMHDR is the NMUPDOWN; binding with DDX_Control is needed only for the calls.
class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    void SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
    void GetRange32(int& lower, int& upper) const
    {
        SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
    }
    int SetPos32(int pos) { return static_cast<int>(SendMessage(UDM_SETPOS32, 0, pos)); }
    int GetPos32(BOOL* error = nullptr) const
    {
        return static_cast<int>(SendMessage(UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(error)));
    }
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;
};
