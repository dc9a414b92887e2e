// Accelerator tables: keys that run a command without opening a menu.

#include "platform/user/WinUser.h"

#include "platform/res/Resources.h"

namespace {

// The handle is the table's own address, cast back from what LoadAccelerators returned.
const AcceleratorTable* TableOf(HACCEL handle) { return reinterpret_cast<const AcceleratorTable*>(handle); }

// GetKeyState sets the high bit for a key that is down, which makes its result negative.
bool Held(int vk) { return GetKeyState(vk) < 0; }

// Modifiers must match exactly: an entry for Ctrl+S does not fire while Shift is also held. Keys
// pressed with Alt arrive as WM_SYSKEYDOWN, so both messages count.
bool Matches(const AcceleratorEntry& e, const MSG& msg)
{
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    if (!(e.virt & FVIRTKEY) || msg.wParam != e.key) return false;
    return Held(VK_SHIFT) == ((e.virt & FSHIFT) != 0) && Held(VK_CONTROL) == ((e.virt & FCONTROL) != 0) &&
           Held(VK_MENU) == ((e.virt & FALT) != 0);
}

} // namespace

HACCEL LoadAccelerators(HINSTANCE, LPCSTR name)
{
    if (!IS_INTRESOURCE(name)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const AcceleratorTable* table = FindAcceleratorTable(static_cast<int>(reinterpret_cast<uintptr_t>(name)));
    if (!table) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HACCEL>(const_cast<AcceleratorTable*>(table));
}

int TranslateAccelerator(HWND hwnd, HACCEL handle, MSG* msg)
{
    const AcceleratorTable* table = TableOf(handle);
    if (!table || !msg || !IsWindow(hwnd)) return 0;
    for (const AcceleratorEntry& e : table->entries) {
        if (!Matches(e, *msg)) continue;
        // The first matching entry wins. The 1 marks the command as coming from an accelerator,
        // and SendMessage returns only after the window has handled it.
        SendMessage(hwnd, WM_COMMAND, MakeCommandWParam(e.cmd, 1), 0);
        return 1;
    }
    return 0;
}
