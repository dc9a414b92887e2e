#pragma once
// Resources as C++ tables: the string table, dialog templates and menus of a
// program, registered once at start-up by the program (or a test) and found by
// id. Texts are CP932.

#include "platform/base/Win32Types.h"

#include <initializer_list>
#include <string>
#include <vector>

// ---- Strings ---------------------------------------------------------------------

struct StringEntry {
    UINT id;
    const char* text;
};
// Adds entries to the string table (a later entry with the same id replaces the
// earlier one) and makes CString::LoadString find them.
void RegisterStrings(const StringEntry* entries, size_t count);
template <size_t N>
void RegisterStrings(const StringEntry (&entries)[N]) { RegisterStrings(entries, N); }
// Text of string id, or null.
const char* FindString(UINT id);
// Text of string id, or "" (never null).
const char* LoadStringOrEmpty(UINT id);

// ---- Dialog templates ---------------------------------------------------------------

enum class CtlKind {
    PushButton,
    DefPushButton,
    CheckBox,        // automatic check box
    ThreeState,      // automatic three-state check box
    RadioButton,     // automatic radio button
    GroupBox,
    Edit,
    Label,           // left-aligned static text
    CenterLabel,
    RightLabel,
    Icon,            // static icon; text is the icon id as decimal text or empty
    Frame,           // static etched frame
    ComboBox,        // drop-down list
    ComboEdit,       // drop-down with an edit part
    ListBox,
    Progress,
    Slider,
    OwnerDrawButton,
    Custom,          // window of a registered class (className)
};

struct DialogControl {
    int id = -1;
    CtlKind kind = CtlKind::Label;
    const char* text = "";
    DWORD addStyle = 0;      // styles added to the kind's defaults
    DWORD removeStyle = 0;   // styles taken away (WS_VISIBLE: hidden, WS_TABSTOP)
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;   // dialog units; all 0: placed by the automatic layout
    const char* className = nullptr;

    DialogControl& At(short ax, short ay, short w, short h) { x = ax; y = ay; cx = w; cy = h; return *this; }
    DialogControl& Style(DWORD s) { addStyle |= s; return *this; }
    DialogControl& NotStyle(DWORD s) { removeStyle |= s; return *this; }
    DialogControl& Hidden();
    DialogControl& Disabled();
    bool HasRect() const { return cx != 0 || cy != 0; }
};

DialogControl Control(CtlKind kind, int id, const char* text = "", DWORD addStyle = 0);
inline DialogControl Push(int id, const char* text) { return Control(CtlKind::PushButton, id, text); }
inline DialogControl DefPush(int id, const char* text) { return Control(CtlKind::DefPushButton, id, text); }
inline DialogControl Check(int id, const char* text) { return Control(CtlKind::CheckBox, id, text); }
inline DialogControl Radio(int id, const char* text, DWORD addStyle = 0) { return Control(CtlKind::RadioButton, id, text, addStyle); }
inline DialogControl Group(int id, const char* text) { return Control(CtlKind::GroupBox, id, text); }
inline DialogControl Edit(int id, DWORD addStyle = 0) { return Control(CtlKind::Edit, id, "", addStyle); }
inline DialogControl Label(int id, const char* text) { return Control(CtlKind::Label, id, text); }
inline DialogControl Combo(int id, DWORD addStyle = 0) { return Control(CtlKind::ComboBox, id, "", addStyle); }
inline DialogControl ComboWithEdit(int id, DWORD addStyle = 0) { return Control(CtlKind::ComboEdit, id, "", addStyle); }
inline DialogControl List(int id, DWORD addStyle = 0) { return Control(CtlKind::ListBox, id, "", addStyle); }
inline DialogControl OwnerDrawButton(int id, const char* text = "") { return Control(CtlKind::OwnerDrawButton, id, text); }
DialogControl CustomControl(int id, const char* className, DWORD addStyle = 0);

struct DialogTemplate {
    int id = 0;
    const char* caption = "";
    DWORD style = 0;               // whole window style; 0: a modal-frame pop-up with caption and system menu
    DWORD exStyle = 0;
    short cx = 0, cy = 0;          // dialog units; 0: from the automatic layout
    const char* fontFace = "ＭＳ Ｐゴシック";
    int pointSize = 9;
    std::vector<DialogControl> controls;
};

// The usual kinds of template, cx x cy dialog units, controls to be added: a
// modal dialog; a modeless tool window with a caption and a close box (visible:
// WS_VISIBLE to show at creation, else 0); a child page of another dialog.
DialogTemplate ModalDialog(int id, const char* caption, short cx, short cy);
DialogTemplate ToolWindowDialog(int id, const char* caption, short cx, short cy, DWORD visible);
DialogTemplate ChildPageDialog(int id, short cx, short cy);

// The table must live as long as the program (a static of the resource module).
void RegisterDialogTemplate(const DialogTemplate* dialog);
const DialogTemplate* FindDialogTemplate(int id);
// Window class and style of a template control, with the kind's defaults.
const char* ControlClassName(const DialogControl& c);
DWORD ControlStyle(const DialogControl& c);
// Positions in dialog units for every control, in template order: the given
// rectangles, and a column flow for the controls without one (radio groups in
// rows, push buttons in a last row). *size receives the dialog's size.
std::vector<RECT> LayoutDialog(const DialogTemplate& dialog, SIZE* size);

// ---- Menus -----------------------------------------------------------------------------

struct MenuItemTemplate {
    const char* text = nullptr;    // null: separator
    UINT id = 0;
    UINT flags = 0;                // MF_GRAYED, MF_CHECKED
    std::vector<MenuItemTemplate> items;   // a pop-up when not empty
};
inline MenuItemTemplate MenuItem(const char* text, UINT id, UINT flags = 0) { return {text, id, flags, {}}; }
inline MenuItemTemplate MenuSeparator() { return {}; }
inline MenuItemTemplate Popup(const char* text, std::vector<MenuItemTemplate> items) { return {text, 0, 0, std::move(items)}; }

struct MenuTemplate {
    int id = 0;
    std::vector<MenuItemTemplate> items;
};
void RegisterMenuTemplate(const MenuTemplate* menu);
const MenuTemplate* FindMenuTemplate(int id);

// ---- Accelerators -----------------------------------------------------------------------

// One key of an accelerator table: FVIRTKEY with FSHIFT/FCONTROL/FALT, a
// virtual-key code and the command id.
struct AcceleratorEntry {
    BYTE virt = 0;
    WORD key = 0;
    WORD cmd = 0;
};
struct AcceleratorTable {
    int id = 0;
    std::vector<AcceleratorEntry> entries;
};
void RegisterAcceleratorTable(const AcceleratorTable* table);
const AcceleratorTable* FindAcceleratorTable(int id);

// ---- Blobs -------------------------------------------------------------------------------

// Raw resources by type name and id (for example an embedded text document).
void RegisterBlob(const char* type, int id, const void* data, size_t size);
bool FindBlob(const char* type, int id, const void** data, size_t* size);

// Forgets everything registered (tests start from a clean table).
void ClearResourcesForTesting();
