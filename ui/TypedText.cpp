#include "ui/TypedText.h"

#include <string>

bool RefuseTextNotHeld(HWND edit, const char* field)
{
    if (EditTextHeld(edit)) return false;
    const std::string text = std::string(field) +
                             "\nこの名前には、このプログラムで使えない文字が含まれています。\n"
                             "別の名前を指定してください。";
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return true;
}
