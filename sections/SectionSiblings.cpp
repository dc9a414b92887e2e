/*
 * Looks for other programs' top-level windows by class name, either to warn about the first one
 * found and bring it forward, or to send an exit command to each. The class table and the message
 * table run in parallel, so an entry added or moved in one needs the same change in the other.
 */
#include "sections/SectionSiblings.h"

#include "frame/SiblingPrograms.h"
#include "platform/afx/Afx.h"
#include "platform/res/Resources.h"
#include "platform/user/WinUser.h"

const char* const SECTION_SIBLING_CLASSES[SECTION_SIBLING_COUNT] = {CROSS_SECTION_CLASS, LONG_SECTION_CLASS,
                                                                    "KEZ_LOSSIV", "KEZ_GUSTEL"};

namespace {

constexpr UINT SECTION_SIBLING_MESSAGES[SECTION_SIBLING_COUNT] = {5419, 5604, 5606, 5430};
constexpr WPARAM APP_EXIT_COMMAND = 57665;

} // namespace

int CheckSectionSiblingRunning()
{
    for (int k = 0; k < SECTION_SIBLING_COUNT; ++k) {
        const HWND w = FindWindow(SECTION_SIBLING_CLASSES[k], nullptr);
        if (!w) continue;
        CString text = LoadStringOrEmpty(SECTION_SIBLING_MESSAGES[k]);
        text += "\n";
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
        SetForegroundWindow(w);
        // Index 2, for example, returns 3, leaving 0 free for none found.
        return k + 1;
    }
    return 0;
}

void NotifySectionSiblings()
{
    for (const char* cls : SECTION_SIBLING_CLASSES) {
        const HWND w = FindWindow(cls, nullptr);
        if (w) SendMessage(w, WM_COMMAND, APP_EXIT_COMMAND, 0);
    }
}
