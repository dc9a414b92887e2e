/*
 * Keeps strings, dialog templates, menus, accelerator tables and raw data in process-wide maps,
 * which the Register functions fill and the Find functions search by id. String texts are copied,
 * while templates, tables and raw data are held by pointer and must outlive their entries.
 * Registering strings also connects the string table to CString. For dialogs, the code further
 * derives each control's window class and style and computes its rectangle, flowing controls that
 * have none. The maps have no lock, so registration must not overlap with lookups on another
 * thread.
 */
#include "Resources.h"

#include "platform/base/CString.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

struct ResourceTables {
    std::map<UINT, std::string> strings;
    std::map<int, const DialogTemplate*> dialogs;
    std::map<int, const MenuTemplate*> menus;
    std::map<int, const AcceleratorTable*> accelerators;
    // Keyed by type name and id together, so the same id can be used under different types.
    std::map<std::pair<std::string, int>, std::pair<const void*, size_t>> blobs;
};

ResourceTables& Tables()
{
    // Allocated once and not destroyed at exit, so lookups made during static destruction still
    // find the tables.
    static ResourceTables* t = new ResourceTables;
    return *t;
}

const char* LookupForCString(UINT id) { return FindString(id); }

// Default heights in dialog units of controls the automatic layout places.
short DefaultHeight(CtlKind k)
{
    // LayoutDialog takes these heights for controls in the column flow. It places push buttons
    // separately with its own kButtonHeight, so a change to their height belongs there.
    switch (k) {
    case CtlKind::PushButton:
    case CtlKind::DefPushButton:
    case CtlKind::OwnerDrawButton: return 14;
    case CtlKind::Edit:
    case CtlKind::ComboBox:
    case CtlKind::ComboEdit: return 12;
    case CtlKind::ListBox: return 60;
    case CtlKind::GroupBox: return 10;
    case CtlKind::Icon: return 20;
    case CtlKind::Progress:
    case CtlKind::Slider: return 12;
    case CtlKind::Custom: return 40;
    default: return 10;
    }
}

// Owner-drawn buttons do not count as push buttons here, so without a rectangle they take a
// full-width row in the column instead of joining the button row.
bool IsPush(CtlKind k) { return k == CtlKind::PushButton || k == CtlKind::DefPushButton; }

} // namespace

// ---- Strings -------------------------------------------------------------------

void RegisterStrings(const StringEntry* entries, size_t count)
{
    auto& strings = Tables().strings;
    // A null text is stored as an empty string, so FindString returns "" for it and null only for
    // an id that was not registered.
    for (size_t i = 0; i < count; ++i) strings[entries[i].id] = entries[i].text ? entries[i].text : "";
    SetStringResourceLookup(LookupForCString);
}

// The returned pointer refers to the text inside the map. It stays valid until that id is
// registered again or the tables are cleared.
const char* FindString(UINT id)
{
    auto& strings = Tables().strings;
    auto it = strings.find(id);
    return it == strings.end() ? nullptr : it->second.c_str();
}

const char* LoadStringOrEmpty(UINT id)
{
    const char* s = FindString(id);
    return s ? s : "";
}

// ---- Dialog templates -----------------------------------------------------------

DialogControl& DialogControl::Hidden()
{
    // Recorded as a removal because WS_VISIBLE comes from ControlStyle's defaults, not from
    // addStyle.
    removeStyle |= WS_VISIBLE;
    return *this;
}

DialogControl& DialogControl::Disabled()
{
    addStyle |= WS_DISABLED;
    return *this;
}

// Only the pointer to the text is kept, so the text must live as long as the control description.
DialogControl Control(CtlKind kind, int id, const char* text, DWORD addStyle)
{
    DialogControl c;
    c.id = id;
    c.kind = kind;
    c.text = text ? text : "";
    c.addStyle = addStyle;
    return c;
}

DialogControl CustomControl(int id, const char* className, DWORD addStyle)
{
    DialogControl c = Control(CtlKind::Custom, id, "", addStyle);
    c.className = className;
    return c;
}

void RegisterDialogTemplate(const DialogTemplate* dialog)
{
    if (dialog) Tables().dialogs[dialog->id] = dialog;
}

const DialogTemplate* FindDialogTemplate(int id)
{
    auto& dialogs = Tables().dialogs;
    auto it = dialogs.find(id);
    return it == dialogs.end() ? nullptr : it->second;
}

const char* ControlClassName(const DialogControl& c)
{
    switch (c.kind) {
    case CtlKind::PushButton:
    case CtlKind::DefPushButton:
    case CtlKind::CheckBox:
    case CtlKind::ThreeState:
    case CtlKind::RadioButton:
    case CtlKind::GroupBox:
    case CtlKind::OwnerDrawButton: return WC_BUTTON;
    case CtlKind::Edit: return WC_EDIT;
    case CtlKind::Label:
    case CtlKind::CenterLabel:
    case CtlKind::RightLabel:
    case CtlKind::Icon:
    case CtlKind::Frame: return WC_STATIC;
    case CtlKind::ComboBox:
    case CtlKind::ComboEdit: return WC_COMBOBOX;
    case CtlKind::ListBox: return WC_LISTBOX;
    case CtlKind::Progress: return PROGRESS_CLASS;
    case CtlKind::Slider: return TRACKBAR_CLASS;
    // A custom control without a class name falls back to a static control.
    case CtlKind::Custom: return c.className ? c.className : WC_STATIC;
    }
    return WC_STATIC;
}

DWORD ControlStyle(const DialogControl& c)
{
    DWORD s = WS_CHILD | WS_VISIBLE;
    switch (c.kind) {
    case CtlKind::PushButton: s |= BS_PUSHBUTTON | WS_TABSTOP; break;
    case CtlKind::DefPushButton: s |= BS_DEFPUSHBUTTON | WS_TABSTOP; break;
    case CtlKind::CheckBox: s |= BS_AUTOCHECKBOX | WS_TABSTOP; break;
    case CtlKind::ThreeState: s |= BS_AUTO3STATE | WS_TABSTOP; break;
    // Radio buttons get no WS_TABSTOP by default, unlike the other button kinds that take input; a
    // template adds it, or WS_GROUP, through addStyle.
    case CtlKind::RadioButton: s |= BS_AUTORADIOBUTTON; break;
    case CtlKind::GroupBox: s |= BS_GROUPBOX; break;
    case CtlKind::OwnerDrawButton: s |= BS_OWNERDRAW | WS_TABSTOP; break;
    case CtlKind::Edit: s |= ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP; break;
    case CtlKind::Label: s |= SS_LEFT; break;
    case CtlKind::CenterLabel: s |= SS_CENTER; break;
    case CtlKind::RightLabel: s |= SS_RIGHT; break;
    case CtlKind::Icon: s |= SS_ICON; break;
    case CtlKind::Frame: s |= SS_ETCHEDFRAME; break;
    case CtlKind::ComboBox: s |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP; break;
    case CtlKind::ComboEdit: s |= CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP; break;
    case CtlKind::ListBox: s |= LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP; break;
    case CtlKind::Progress: s |= WS_BORDER; break;
    case CtlKind::Slider: s |= TBS_HORZ | WS_TABSTOP; break;
    case CtlKind::Custom: s |= WS_TABSTOP; break;
    }
    // Removal comes last and wins: a control that is both Hidden() and given WS_VISIBLE through
    // Style() stays hidden.
    return (s | c.addStyle) & ~c.removeStyle;
}

std::vector<RECT> LayoutDialog(const DialogTemplate& dialog, SIZE* size)
{
    constexpr short kMargin = 7, kGap = 4, kButtonWidth = 50, kRadioWidth = 48, kButtonHeight = 14;
    // A dialog of no given width is as wide as its row of push buttons needs.
    const short pushCount = static_cast<short>(std::count_if(dialog.controls.begin(), dialog.controls.end(),
        [](const DialogControl& c) { return IsPush(c.kind) && !c.HasRect(); }));
    // The final gap is taken off because no button follows the last one. Four buttons need 14 + 4
    // * 54 - 4 = 226 units; three need 172, so the minimum of 200 applies.
    const short buttonRow = static_cast<short>(2 * kMargin + pushCount * (kButtonWidth + kGap) - kGap);
    const short width = dialog.cx > 0 ? dialog.cx : std::max<short>(200, buttonRow);
    const short inner = static_cast<short>(width - 2 * kMargin);
    std::vector<RECT> rects(dialog.controls.size());
    short y = kMargin;
    short bottom = 0;
    std::vector<size_t> buttons;
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
        const DialogControl& c = dialog.controls[i];
        if (c.HasRect()) {
            rects[i] = {c.x, c.y, c.x + c.cx, c.y + c.cy};
            // A given rectangle does not move the flow position y. Only its lower edge is
            // remembered, so that the push buttons and the dialog's end come below it.
            bottom = std::max<short>(bottom, static_cast<short>(c.y + c.cy));
            continue;
        }
        if (IsPush(c.kind)) {
            // Push buttons are set aside until the height of everything else is known.
            buttons.push_back(i);
            continue;
        }
        const short h = DefaultHeight(c.kind);
        if (c.kind == CtlKind::RadioButton) {
            // Consecutive radio buttons without rectangles share rows.
            const short perRow = std::max<short>(1, static_cast<short>(inner / kRadioWidth));
            short col = 0;
            size_t j = i;
            for (; j < dialog.controls.size(); ++j) {
                const DialogControl& r = dialog.controls[j];
                if (r.kind != CtlKind::RadioButton || r.HasRect()) break;
                // WS_GROUP on a later radio button ends this run, and the outer loop then starts
                // the new group on a fresh row. The test j > i lets the first button carry
                // WS_GROUP itself.
                if (j > i && (r.addStyle & WS_GROUP)) break;
                // Wrapping waits until another button needs the space, so a run that exactly fills
                // a row leaves no blank row behind. A 200-unit dialog has 186 inner units and fits
                // three buttons per row.
                if (col == perRow) {
                    col = 0;
                    y = static_cast<short>(y + h + kGap);
                }
                const short x = static_cast<short>(kMargin + col * kRadioWidth);
                rects[j] = {x, y, x + kRadioWidth - 2, y + h};
                ++col;
            }
            y = static_cast<short>(y + h + kGap);
            // The loop's own increment then moves on to j, the first control not placed here. The
            // first radio button always passes the checks, so j is at least i + 1.
            i = j - 1;
            continue;
        }
        rects[i] = {kMargin, y, kMargin + inner, y + h};
        y = static_cast<short>(y + h + kGap);
    }
    y = std::max<short>(y, static_cast<short>(bottom + kGap));
    if (!buttons.empty()) {
        // Push buttons in last rows, aligned right; as many rows as the width needs.
        const size_t perRow = std::max<size_t>(1, static_cast<size_t>((width - 2 * kMargin + kGap) / (kButtonWidth + kGap)));
        for (size_t first = 0; first < buttons.size(); first += perRow) {
            const size_t inRow = std::min(perRow, buttons.size() - first);
            // Two buttons in a width of 200 start at 200 - 7 - 108 + 4 = 89 and end at 193, one
            // margin from the edge. inRow makes the sum unsigned; the cast to short brings back a
            // negative result for the clamp below, which keeps a narrow dialog's button at the
            // left margin.
            short x = static_cast<short>(width - kMargin - inRow * (kButtonWidth + kGap) + kGap);
            x = std::max<short>(x, kMargin);
            for (size_t k = first; k < first + inRow; ++k) {
                rects[buttons[k]] = {x, y, x + kButtonWidth, y + kButtonHeight};
                x = static_cast<short>(x + kButtonWidth + kGap);
            }
            y = static_cast<short>(y + kButtonHeight + kGap);
        }
    }
    // y already includes the gap after the last row, which is exchanged for the bottom margin: a
    // single button row from 7 to 21 leaves y at 25 and gives a height of 28.
    if (size) *size = {width, dialog.cy > 0 ? dialog.cy : static_cast<LONG>(y + kMargin - kGap)};
    return rects;
}

// ---- Menus -----------------------------------------------------------------------------

void RegisterMenuTemplate(const MenuTemplate* menu)
{
    if (menu) Tables().menus[menu->id] = menu;
}

const MenuTemplate* FindMenuTemplate(int id)
{
    auto& menus = Tables().menus;
    auto it = menus.find(id);
    return it == menus.end() ? nullptr : it->second;
}

// ---- Accelerators -----------------------------------------------------------------------

void RegisterAcceleratorTable(const AcceleratorTable* table)
{
    if (table) Tables().accelerators[table->id] = table;
}

const AcceleratorTable* FindAcceleratorTable(int id)
{
    auto& tables = Tables().accelerators;
    auto it = tables.find(id);
    return it == tables.end() ? nullptr : it->second;
}

// ---- Blobs -------------------------------------------------------------------------------

void RegisterBlob(const char* type, int id, const void* data, size_t size)
{
    // The type name is copied into the key and must not be null; the data is not copied.
    // Registering the same type and id again replaces the entry.
    Tables().blobs[{type, id}] = {data, size};
}

// Either output pointer may be null when the caller does not need that value; when nothing is
// found, both outputs are left untouched.
bool FindBlob(const char* type, int id, const void** data, size_t* size)
{
    auto& blobs = Tables().blobs;
    auto it = blobs.find({type, id});
    if (it == blobs.end()) return false;
    if (data) *data = it->second.first;
    if (size) *size = it->second.second;
    return true;
}

// Empties the maps but does not free the templates, tables or data they point to. Pointers
// obtained from FindString become invalid, and CString's lookup stays connected to the now empty
// table.
void ClearResourcesForTesting()
{
    ResourceTables& t = Tables();
    t.strings.clear();
    t.dialogs.clear();
    t.menus.clear();
    t.accelerators.clear();
    t.blobs.clear();
}

DialogTemplate ModalDialog(int id, const char* caption, short cx, short cy)
{
    DialogTemplate t;
    t.id = id;
    t.caption = caption;
    t.cx = cx;
    t.cy = cy;
    return t;
}

DialogTemplate ToolWindowDialog(int id, const char* caption, short cx, short cy, DWORD visible)
{
    DialogTemplate t = ModalDialog(id, caption, cx, cy);
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | visible;
    return t;
}

DialogTemplate ChildPageDialog(int id, short cx, short cy)
{
    DialogTemplate t = ModalDialog(id, "", cx, cy);
    // DS_CONTROL makes the page act as part of its parent dialog, so keyboard navigation can move
    // into its controls.
    t.style = WS_CHILD | WS_CLIPSIBLINGS | DS_CONTROL | DS_SETFONT;
    return t;
}
