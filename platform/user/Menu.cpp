// Menus: a model of items and pop-ups that code can search and change by id,
// position and text; the peer shows it and reports choices back.

#include "platform/user/WindowImpl.h"

#include "platform/res/Resources.h"

#include <algorithm>
#include <cstring>

namespace {

// One entry of a menu. A pop-up entry carries its child's handle in `sub` and leaves `id` at 0;
// other entries carry an id and leave `sub` null.
struct MenuItemData {
    UINT id = 0;
    UINT flags = 0;        // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    std::string text;
    // Refers to another entry of the menu table by handle, so it has to be looked up through
    // FindMenu before use. DestroyMenu follows it to take children down with their parent.
    HMENU sub = nullptr;
};

struct MenuData {
    bool popup = false;
    std::vector<MenuItemData> items;
};

struct MenuTable {
    std::unordered_map<uintptr_t, std::unique_ptr<MenuData>> menus;
    // Handles are made-up numbers rather than pointers: 0x20010, then 0x20012, and so on. They are
    // not reused, so the handle of a destroyed menu finds nothing instead of a newer menu.
    uintptr_t next = 0x20010;
};

MenuTable& Menus()
{
    // Allocated once and never deleted, so the table stays usable while other static objects are
    // being destroyed at exit.
    static MenuTable* t = new MenuTable;
    return *t;
}

MenuData* FindMenu(HMENU menu)
{
    auto& m = Menus().menus;
    auto it = m.find(reinterpret_cast<uintptr_t>(menu));
    return it == m.end() ? nullptr : it->second.get();
}

HMENU NewMenu(bool popup)
{
    MenuTable& t = Menus();
    HMENU h = reinterpret_cast<HMENU>(t.next);
    t.next += 2;
    auto data = std::make_unique<MenuData>();
    data->popup = popup;
    t.menus.emplace(reinterpret_cast<uintptr_t>(h), std::move(data));
    return h;
}

// Locates an item by command id (searching pop-ups too) or by position.
bool Locate(HMENU menu, UINT item, UINT flags, MenuData** owner, size_t* index)
{
    MenuData* m = FindMenu(menu);
    if (!m) return false;
    // A position applies to this menu alone and never descends. A position of -1 arrives as the
    // largest UINT and so fails the range test.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return false;
        *owner = m;
        *index = item;
        return true;
    }
    // The menu's own items are tried before any pop-up, so with duplicate ids the one at this
    // level wins. Pop-ups and separators can't be matched by id, which keeps their id of 0 from
    // answering a search for 0.
    for (size_t i = 0; i < m->items.size(); ++i) {
        if (!(m->items[i].flags & MF_POPUP) && !(m->items[i].flags & MF_SEPARATOR) && m->items[i].id == item) {
            *owner = m;
            *index = i;
            return true;
        }
    }
    // On a nested match `owner` is the pop-up that holds the item, not the menu the caller passed.
    // Callers must edit through `owner`, and `index` holds only until that item list changes.
    for (auto& it : m->items)
        if (it.sub && Locate(it.sub, item, flags, owner, index)) return true;
    return false;
}

MenuItemData MakeItem(UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuItemData item;
    // Callers pass lookup and item flags in one word. The mask keeps only the item's own bits, so
    // MF_BYPOSITION, for instance, is not stored.
    item.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP | MF_MENUBREAK |
                          MF_MENUBARBREAK | MF_DEFAULT | MF_OWNERDRAW);
    if (flags & MF_POPUP)
        item.sub = reinterpret_cast<HMENU>(idOrPopup);
    else
        item.id = static_cast<UINT>(idOrPopup);
    if (!(flags & MF_SEPARATOR) && text) item.text = text;
    return item;
}

// Menus are shown by the windows they belong to; any change refreshes them.
void MenusChanged()
{
    // Every top-level window with a menu is notified, since a menu has no link back to the window
    // showing it.
    for (HWND h : User().topLevels)
        if (GetMenu(h)) NotifyPeer(h, static_cast<unsigned>(PeerChange::Menu));
}

void BuildFromTemplate(HMENU menu, const std::vector<MenuItemTemplate>& items)
{
    for (const MenuItemTemplate& t : items) {
        // A template entry without text stands for a separator; one with children becomes a
        // pop-up, and its id is not used.
        if (!t.text) {
            AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
        } else if (!t.items.empty()) {
            HMENU sub = CreatePopupMenu();
            // The pop-up is filled, nested levels included, before it is attached to its parent.
            BuildFromTemplate(sub, t.items);
            AppendMenu(menu, MF_POPUP | t.flags, reinterpret_cast<UINT_PTR>(sub), t.text);
        } else {
            AppendMenu(menu, MF_STRING | t.flags, t.id, t.text);
        }
    }
}

} // namespace

HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }
BOOL IsMenu(HMENU menu) { return FindMenu(menu) != nullptr; }

BOOL DestroyMenu(HMENU menu)
{
    MenuData* m = FindMenu(menu);
    if (!m) return FALSE;
    std::vector<HMENU> subs;
    // The child handles are copied first because erasing the table entry frees `m` and its items.
    // Erasing before recursing also means a menu reached again through its own children is no
    // longer found, so the recursion ends.
    for (auto& it : m->items)
        if (it.sub) subs.push_back(it.sub);
    Menus().menus.erase(reinterpret_cast<uintptr_t>(menu));
    for (HMENU s : subs) DestroyMenu(s);
    return TRUE;
}

HMENU LoadMenu(HINSTANCE, LPCSTR name)
{
    // Only integer resource names are accepted; the number is carried in the pointer value itself
    // and the pointer is never read as a string.
    if (!IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const int id = static_cast<int>(reinterpret_cast<uintptr_t>(name));

    const MenuTemplate* t = FindMenuTemplate(id);
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    HMENU menu = CreateMenu();
    BuildFromTemplate(menu, t->items);
    return menu;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuData* m = FindMenu(menu);
    if (!m) return FALSE;
    m->items.push_back(MakeItem(flags, idOrPopup, text));
    MenusChanged();
    return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index)) {
        // Past the end by position (or -1) appends.
        MenuData* m = FindMenu(menu);
        // A failed lookup by command id is an error, but by position it becomes an append:
        // position 7 in a menu of 3 items gives index 3.
        if (!m || !(flags & MF_BYPOSITION)) return FALSE;
        owner = m;
        index = m->items.size();
    }
    // The new item goes in front of the one found, which by command id may be inside a nested
    // pop-up.
    owner->items.insert(owner->items.begin() + static_cast<ptrdiff_t>(index), MakeItem(flags, idOrPopup, text));
    MenusChanged();
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCSTR text)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
    owner->items[index] = MakeItem(flags, idOrPopup, text);
    MenusChanged();
    return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
    // Only the entry goes. A pop-up it referred to stays in the table under its handle, for the
    // caller to reuse or destroy; DeleteMenu destroys it as well.
    owner->items.erase(owner->items.begin() + static_cast<ptrdiff_t>(index));
    MenusChanged();
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, position, flags, &owner, &index)) return FALSE;
    // Read before the erase, which destroys the item holding the handle.
    HMENU sub = owner->items[index].sub;
    owner->items.erase(owner->items.begin() + static_cast<ptrdiff_t>(index));
    if (sub) DestroyMenu(sub);
    MenusChanged();
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    MenuData* m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    MenuData* m = FindMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return static_cast<UINT>(-1);
    const MenuItemData& it = m->items[static_cast<size_t>(position)];
    // Pop-ups give -1, the same as a bad position, while separators give 0.
    if (it.flags & MF_POPUP) return static_cast<UINT>(-1);
    return (it.flags & MF_SEPARATOR) ? 0 : it.id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    MenuData* m = FindMenu(menu);
    if (!m || position < 0 || position >= static_cast<int>(m->items.size())) return nullptr;
    return m->items[static_cast<size_t>(position)].sub;
}

int GetMenuString(HMENU menu, UINT item, char* out, int size, UINT flags)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (out && size > 0) out[0] = '\0';
    if (!Locate(menu, item, flags, &owner, &index)) return 0;
    const std::string& t = owner->items[index].text;
    // Without a buffer the result is the full text length, not counting the terminator.
    if (!out || size <= 0) return static_cast<int>(t.size());
    // One byte is kept for the terminator: "Open" with a size of 4 gives "Ope" and returns 3.
    int n = std::min<int>(static_cast<int>(t.size()), size - 1);
    std::memcpy(out, t.data(), static_cast<size_t>(n));
    out[n] = '\0';
    return n;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, item, flags, &owner, &index)) return static_cast<UINT>(-1);
    const MenuItemData& it = owner->items[index];
    // For a pop-up the item count sits above the low byte of flags: 3 items and MF_GRAYED (1) give
    // 0x300 | 0x10 | 0x01 = 0x311.
    if (it.sub) return (GetMenuItemCount(it.sub) << 8) | (it.flags & 0xFF) | MF_POPUP;
    return it.flags;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, item, flags, &owner, &index)) return static_cast<DWORD>(-1);
    MenuItemData& it = owner->items[index];
    DWORD old = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    // The peer is told only when the mark really changes, so repeated calls with the same state
    // cost no refresh.
    if (old != (it.flags & MF_CHECKED)) MenusChanged();
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuData* owner = nullptr;
    size_t index = 0;
    if (!Locate(menu, item, flags, &owner, &index)) return -1;
    MenuItemData& it = owner->items[index];
    UINT old = it.flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so passing neither enables the item. The previous pair is
    // returned, or -1 if the item isn't found.
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    if (old != (it.flags & (MF_GRAYED | MF_DISABLED))) MenusChanged();
    return static_cast<BOOL>(old);
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    BOOL any = FALSE;
    if (flags & MF_BYPOSITION) {
        // The range includes `last`. With 10 to 12 and `check` 11, item 11 is marked and 10 and 12
        // are cleared. Gaps in the range are skipped, and one item found is enough for TRUE.
        for (UINT p = first; p <= last; ++p)
            if (CheckMenuItem(menu, p, MF_BYPOSITION | (p == check ? MF_CHECKED : MF_UNCHECKED)) != static_cast<DWORD>(-1)) any = TRUE;
    } else {
        for (UINT id = first; id <= last; ++id)
            if (CheckMenuItem(menu, id, id == check ? MF_CHECKED : MF_UNCHECKED) != static_cast<DWORD>(-1)) any = TRUE;
    }
    return any;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    if (!FindMenu(menu)) return FALSE;
    // The owner hears of the pop-up first, so its update-UI runs.
    if (owner && IsWindow(owner)) SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    IUiHost* host = User().host;
    // Zero means nothing was chosen, which is also the result when there is no host.
    UINT chosen = host ? host->TrackPopupMenu(menu, x, y, owner) : 0;
    // The caller gets the command id itself here, and no WM_COMMAND is posted.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    // The owner is tested again because it may have been destroyed since the first check. Posting
    // rather than sending lets this call return before the command is handled.
    if (chosen && !(flags & TPM_NONOTIFY) && owner && IsWindow(owner))
        PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return chosen ? TRUE : FALSE;
}
