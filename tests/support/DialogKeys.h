#pragma once
// What the user does with the keys and the close box of an open dialog, for
// the table tests over every dialog template of the two programs: Escape (with
// the focus in the first field), the close box and the cancel button leave
// it; Enter on each push button the user sees presses that button; Enter in
// the first field does what the dialog does with Enter there. Button clicks
// are caught on their way to the dialog (and to its pages), so that pressing
// a button does nothing but show that it was pressed.

#include "platform/afx/Afx.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/user/CommCtrl.h"
#include "platform/text/Cp932.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

// What Enter in the first field the user can type in does.
enum class FieldEnter {
    NextField,   // the focus moves on to another control of the dialog; nothing is pressed
    Presses,     // a button is pressed: the dialog's default push button, else IDOK
    Stays,       // the field takes its value and the dialog stays; nothing is pressed
};

namespace dialog_keys {

inline std::map<HWND, WNDPROC>& CaughtWindows()
{
    static std::map<HWND, WNDPROC> windows;
    return windows;
}

inline std::vector<int>& Pressed()
{
    static std::vector<int> pressed;
    return pressed;
}

inline LRESULT CALLBACK CatchClicks(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC next = CaughtWindows()[hwnd];
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        Pressed().push_back(LOWORD(wParam));
        return 0;
    }
    return CallWindowProc(next, hwnd, msg, wParam, lParam);
}

// The windows given catch the clicks that reach them while it lives.
class ClickCatcher {
public:
    explicit ClickCatcher(std::vector<HWND> windows) : m_windows(std::move(windows))
    {
        Pressed().clear();
        for (HWND h : m_windows)
            CaughtWindows()[h] =
                reinterpret_cast<WNDPROC>(SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CatchClicks)));
    }
    ~ClickCatcher()
    {
        for (HWND h : m_windows) {
            if (IsWindow(h) && GetWindowLongPtr(h, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(CatchClicks))
                SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CaughtWindows()[h]));
            CaughtWindows().erase(h);
        }
    }
    ClickCatcher(const ClickCatcher&) = delete;
    ClickCatcher& operator=(const ClickCatcher&) = delete;

private:
    std::vector<HWND> m_windows;
};

// The dialog and the dialog pages inside it.
inline std::vector<HWND> DialogWindows(HWND dialog)
{
    std::vector<HWND> found{dialog};
    for (HWND h : AllWindows())
        if (h != dialog && IsChild(dialog, h) && GetDialogTemplateId(h) != 0) found.push_back(h);
    return found;
}

inline std::string ClassOf(HWND h)
{
    char cls[32] = {};
    GetClassName(h, cls, sizeof(cls));
    return cls;
}

inline bool IsPushButtonWindow(HWND h)
{
    return ClassOf(h) == WC_BUTTON &&
           (SendMessage(h, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// Caption without blanks and mnemonic marks (UTF-8).
inline std::string Caption(HWND h)
{
    char text[256] = {};
    GetWindowText(h, text, sizeof(text));
    std::string s = Cp932ToUtf8(text);
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '&'; }), s.end());
    return s;
}

// The push buttons the user can press in the dialog and its pages: shown, not
// cut off, enabled.
inline std::vector<HWND> PressableButtons(HeadlessUi& ui, HWND dialog)
{
    std::vector<HWND> buttons;
    for (HWND page : DialogWindows(dialog)) {
        DialogDriver d(ui, page);
        for (HWND h = GetWindow(page, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            if (IsPushButtonWindow(h) && GetDlgCtrlID(h) > 0 && d.IsVisible(GetDlgCtrlID(h)) && IsWindowEnabled(h))
                buttons.push_back(h);
    }
    return buttons;
}

// The first field in tab order the user can type in; null when none.
inline HWND FirstField(HeadlessUi& ui, HWND dialog)
{
    DialogDriver d(ui, dialog);
    for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        const LONG_PTR style = GetWindowLongPtr(h, GWL_STYLE);
        if (ClassOf(h) == WC_EDIT && !(style & ES_READONLY) && (style & WS_TABSTOP) && GetDlgCtrlID(h) > 0 &&
            d.IsVisible(GetDlgCtrlID(h)) && IsWindowEnabled(h))
            return h;
    }
    return nullptr;
}

// The button that cancels: IDCANCEL, else the first whose caption says so.
inline HWND CancelButton(HWND dialog)
{
    if (HWND c = GetDlgItem(dialog, IDCANCEL); c && IsWindowVisible(c)) return c;
    for (const char8_t* caption : {u8"キャンセル", u8"閉じる", u8"中止", u8"終了", u8"戻る"})
        for (HWND h = GetWindow(dialog, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            if (IsPushButtonWindow(h) && IsWindowVisible(h) && Caption(h).rfind(U8(caption), 0) == 0) return h;
    return nullptr;
}

inline bool IsClosed(HWND h) { return !IsWindow(h) || !IsWindowVisible(h) || IsDialogEnded(h); }

// The last shown top-level window built from template id; null when none.
inline HWND ShownDialog(int id)
{
    HWND found = nullptr;
    for (HWND h : AllWindows())
        if (GetDialogTemplateId(h) == id && GetAncestor(h, GA_ROOT) == h && IsWindowVisible(h)) found = h;
    return found;
}

// The button Enter in a field presses: the template's default push button, else IDOK.
inline int DefaultButton(int templateId)
{
    if (const DialogTemplate* t = FindDialogTemplate(templateId))
        for (const DialogControl& control : t->controls)
            if (control.kind == CtlKind::DefPushButton) return control.id;
    return IDOK;
}

// Opens a dialog by open and runs check on it: a modal one inside the
// DoModal that open runs (ended afterwards if it is still open), a modeless
// one once open has made it (ready, when given, runs before the check).
inline void CheckOpened(HeadlessUi& ui, int id, bool modal, const std::function<void()>& open,
                        const std::function<void()>& ready, const std::function<void(DialogDriver&)>& check)
{
    if (modal) {
        bool opened = false;
        ui.OnModal(id, [&](DialogDriver& d) {
            opened = true;
            if (ready) ready();
            check(d);
            if (IsWindow(d.Handle()) && !IsDialogEnded(d.Handle())) EndDialog(d.Handle(), IDCANCEL);
        });
        open();
        ui.Pump();
        EXPECT_TRUE(opened) << "the dialog did not open";
        return;
    }
    open();
    ui.Pump();
    HWND h = ShownDialog(id);
    ASSERT_NE(h, nullptr) << "the window did not open";
    if (ready) ready();
    DialogDriver d(ui, h);
    check(d);
}

// ---- The checks, each on a freshly opened dialog ---------------------------------------------

inline void CheckEscapeCloses(HeadlessUi& ui, DialogDriver& d)
{
    if (HWND field = FirstField(ui, d.Handle())) UserInputFocus(field);
    d.PressEscape();
    EXPECT_TRUE(IsClosed(d.Handle())) << "Escape left it open";
}

inline void CheckCloseBoxCloses(DialogDriver& d)
{
    if (!(GetWindowLongPtr(d.Handle(), GWL_STYLE) & WS_SYSMENU)) return;   // a window without a close box
    d.Close();
    EXPECT_TRUE(IsClosed(d.Handle())) << "the close box left it open";
}

inline void CheckCancelCloses(DialogDriver& d)
{
    HWND cancel = CancelButton(d.Handle());
    if (!cancel || !IsWindowEnabled(cancel)) return;
    d.Click(GetDlgCtrlID(cancel));
    EXPECT_TRUE(IsClosed(d.Handle())) << "its button \"" << Caption(cancel) << "\" left it open";
}

inline void CheckEnterPressesEachButton(HeadlessUi& ui, DialogDriver& d)
{
    ClickCatcher catcher(DialogWindows(d.Handle()));
    for (HWND button : PressableButtons(ui, d.Handle())) {
        SCOPED_TRACE("button " + std::to_string(GetDlgCtrlID(button)) + " \"" + Caption(button) + "\"");
        if (!IsWindow(button) || !IsWindowVisible(button) || !IsWindowEnabled(button)) continue;
        UserInputFocus(button);
        Pressed().clear();
        d.PressEnter();
        EXPECT_EQ(Pressed(), std::vector<int>{GetDlgCtrlID(button)});
        ASSERT_FALSE(IsClosed(d.Handle()));
    }
}

inline void CheckEnterInAField(HeadlessUi& ui, DialogDriver& d, FieldEnter expected, int presses)
{
    HWND field = FirstField(ui, d.Handle());
    if (!field) return;
    SCOPED_TRACE("field " + std::to_string(GetDlgCtrlID(field)));
    ClickCatcher catcher(DialogWindows(d.Handle()));
    UserInputFocus(field);
    const bool alone = GetNextDlgTabItem(d.Handle(), field, FALSE) == field;   // no other control to move to
    d.PressEnter();
    switch (expected) {
    case FieldEnter::NextField:
        EXPECT_TRUE(Pressed().empty()) << "it pressed " << Pressed().front();
        if (!alone) EXPECT_NE(GetFocus(), field);
        EXPECT_TRUE(IsChild(d.Handle(), GetFocus())) << "the focus left the dialog";
        break;
    case FieldEnter::Presses: EXPECT_EQ(Pressed(), std::vector<int>{presses}); break;
    case FieldEnter::Stays: EXPECT_TRUE(Pressed().empty()) << "it pressed " << Pressed().front(); break;
    }
    EXPECT_FALSE(IsClosed(d.Handle()));
}

} // namespace dialog_keys
