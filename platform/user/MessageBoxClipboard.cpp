// Message boxes (modal to their owner and the main window owning it) and the text clipboard.

#include "platform/user/WindowImpl.h"

#include "platform/user/ModalOwners.h"

#include "platform/kernel/GlobalMemory.h"

#include <cstring>

namespace {

// Runs message boxes through the UI host and keeps one text clipboard for the process, which is
// exchanged with the host. OpenClipboard pulls the host's text in, the calls between work on that
// copy, and CloseClipboard pushes it out if it was changed. The text lives either in the string or
// in a global memory block: whoever fills one clears the other, and readers look at the block
// first.
struct Clipboard {
    bool open = false;
    bool changed = false;
    bool hasText = false;
    bool held = true;             // false: the text read had characters CP932 lacks
    std::string text;             // CP932, while no block holds the text
    HGLOBAL block = nullptr;      // the text as a block: given by SetClipboardData or made for GetClipboardData
};

Clipboard& Clip()
{
    static Clipboard* c = new Clipboard;
    return *c;
}

void FreeBlock(Clipboard& c)
{
    if (c.block) GlobalFree(c.block);
    c.block = nullptr;
}

// The text as the clipboard holds it.
std::string TextOf(const Clipboard& c)
{
    if (!c.block) return c.text;
    const char* p = static_cast<const char*>(GlobalLock(c.block));
    // Bounded by the block's size, so a block without a terminator is not read past its end.
    std::string text = p ? std::string(p, strnlen(p, GlobalSize(c.block))) : std::string();
    GlobalUnlock(c.block);
    return text;
}

} // namespace

std::vector<int> MessageBoxButtons(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int MessageBoxDefaultButton(UINT type)
{
    const std::vector<int> buttons = MessageBoxButtons(type);
    // MB_YESNO | MB_DEFBUTTON2 gives 0x100 >> 8 = 1, so IDNO. MB_OK with the same flag has no
    // button 1 and falls back to IDOK.
    size_t index = (type & MB_DEFMASK) >> 8;
    return buttons[index < buttons.size() ? index : 0];
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    HWND top = owner ? TopLevelOf(owner) : nullptr;
    CModalOwners disabled(top);
    IUiHost* host = User().host;
    const std::string t = text ? text : "";
    const std::string c = caption ? caption : "エラー";
    int answer = host ? host->MessageBox(top, t, c, type) : MessageBoxDefaultButton(type);
    // Enabled before the activation below, so that top can take it. The window may have been
    // destroyed while the box was up, hence the IsWindow test.
    disabled.Restore();
    if (top && IsWindow(top) && IsWindowVisible(top)) SetActiveWindow(top);
    return answer;
}

BOOL OpenClipboard(HWND)
{
    Clipboard& c = Clip();
    if (c.open) return FALSE;
    c.open = true;
    c.changed = false;
    if (IUiHost* host = User().host) {
        std::string text;
        bool held = true;
        if (host->ClipboardGet(&text, &held)) {
            // The block would win over the new string, so it goes first. A handle that
            // GetClipboardData returned earlier is dead from here.
            FreeBlock(c);
            c.text = text;
            c.hasText = true;
            c.held = held;
        }
    }
    return TRUE;
}

BOOL EmptyClipboard()
{
    Clipboard& c = Clip();
    if (!c.open) return FALSE;
    FreeBlock(c);
    c.text.clear();
    c.hasText = false;
    c.held = true;
    c.changed = true;
    return TRUE;
}

// The clipboard owns the block from here, as it stands: no copy of the text.
HANDLE SetClipboardData(UINT format, HANDLE data)
{
    Clipboard& c = Clip();
    if (!c.open || format != CF_TEXT || !data) return nullptr;
    HGLOBAL block = static_cast<HGLOBAL>(data);
    // On a null return the block still belongs to the caller.
    if (!GlobalSize(block)) return nullptr;
    // Setting the block already held must not free it.
    if (block != c.block) FreeBlock(c);
    c.block = block;
    c.text.clear();
    c.hasText = true;
    c.held = true;
    c.changed = true;
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    Clipboard& c = Clip();
    if (!c.open || format != CF_TEXT || !c.hasText) return nullptr;
    if (c.block) return c.block;
    // One byte more for the terminator: "abc" takes 4. The block stays the clipboard's, and later
    // calls return the same handle.
    c.block = GlobalAlloc(GMEM_MOVEABLE, c.text.size() + 1);
    if (!c.block) return nullptr;
    char* p = static_cast<char*>(GlobalLock(c.block));
    std::memcpy(p, c.text.c_str(), c.text.size() + 1);
    GlobalUnlock(c.block);
    c.text.clear();
    return c.block;
}

BOOL ClipboardTextHeld()
{
    const Clipboard& c = Clip();
    return !c.hasText || c.held;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    Clipboard& c = Clip();
    // While closed, the copy here may be older than the host's text, so the host is asked. Without
    // a host the copy is all there is.
    if (!c.open) {
        if (IUiHost* host = User().host) {
            std::string text;
            return format == CF_TEXT && host->ClipboardGet(&text);
        }
    }
    return format == CF_TEXT && c.hasText;
}

BOOL CloseClipboard()
{
    Clipboard& c = Clip();
    if (!c.open) return FALSE;
    c.open = false;
    // Text that was only read is not sent back, so characters lost on the way to CP932 stay intact
    // at the host.
    if (c.changed && User().host) User().host->ClipboardSet(TextOf(c));
    c.changed = false;
    return TRUE;
}
