// Typed numbers that go into the data as they stand: read whole or refused.
#include "ui/DlgNumbers.h"

#include "platform/base/NumberField.h"

#include <cstring>

namespace {
// As the framework's own edits say it.
constexpr char TYPE_A_NUMBER[] = "数値を入力してください。";
constexpr char TYPE_AN_INTEGER[] = "整数を入力してください。";

// Says that edit id holds no number of its kind and gives it back the focus, its text selected.
void RefuseTyped(CWnd* dialog, int id, const char* message)
{
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    if (CWnd* edit = dialog->GetDlgItem(id)) {
        edit->SetFocus();
        edit->SendMessage(EM_SETSEL, 0, -1);
    }
}

} // namespace

bool ReadTypedNumber(const char* text, double* value)
{
    double v = 0.0;
    const eNumberFault fault = ReadNumberField(text, text + std::strlen(text), &v);
    if (fault != NUMBER_OK && fault != NUMBER_EMPTY) return false;
    *value = fault == NUMBER_OK ? v : 0.0;
    return true;
}

bool TakeTypedNumber(CWnd* dialog, int id, double* value, bool* empty)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    double v = 0.0;
    const eNumberFault fault = ReadNumberField(text.GetString(), text.GetString() + text.GetLength(), &v);
    if (empty) *empty = fault == NUMBER_EMPTY;
    if (fault == NUMBER_EMPTY && empty) return true;
    if (fault == NUMBER_OK || fault == NUMBER_EMPTY) {
        *value = v;
        return true;
    }
    RefuseTyped(dialog, id, TYPE_A_NUMBER);
    return false;
}

bool TakeTypedInteger(CWnd* dialog, int id, int32_t low, int32_t high, int32_t* value)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    int32_t v = 0;
    const eNumberFault fault = ReadIntegerField(text.GetString(), text.GetString() + text.GetLength(), low, high, &v);
    if (fault == NUMBER_OK || fault == NUMBER_EMPTY) {
        *value = v;
        return true;
    }
    RefuseTyped(dialog, id, TYPE_AN_INTEGER);
    return false;
}
