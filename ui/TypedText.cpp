/*
 * Tells the user when typed or pasted text held characters the program cannot represent, and
 * returns true so that the caller drops the text. Both functions return false without a message
 * when the text was held.
 */
#include "ui/TypedText.h"

#include "platform/base/CString.h"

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

bool RefusePasteNotHeld(HWND owner, bool held, const std::string& text)
{
    if (held) return false;
    // '?' is no byte of a two-byte CP932 character, so the bytes are read one by one.
    long long line = 1, column = 1;
    for (const char c : text) {
        if (c == '?') break;
        if (c == '\n') {
            ++line;
            column = 1;
        } else if (c == '\t') {
            ++column;
        }
    }
    const std::string message = StringPrintf("%lld 行目 %lld 列目\n", line, column) +
                                "貼り付ける文字に、このプログラムで使えない文字が含まれています。\n"
                                "何も貼り付けませんでした。";
    ::MessageBox(owner, message.c_str(), "", MB_OK | MB_ICONERROR);
    return true;
}
