// Typed numbers that go into the data as they stand: read whole or refused.
#include "ui/DlgNumbers.h"

#include "platform/base/NumberField.h"

#include <cstring>

namespace {
constexpr char TYPE_A_NUMBER[] = "数値を入力してください。";   // as the framework's own edits say it
}

bool ReadTypedNumber(const char* text, double* value)
{
    double v = 0.0;
    const eNumberFault fault = ReadNumberField(text, text + std::strlen(text), &v);
    if (fault != NUMBER_OK && fault != NUMBER_EMPTY) return false;
    *value = fault == NUMBER_OK ? v : 0.0;
    return true;
}

bool TakeTypedNumber(CWnd* dialog, int id, double* value)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    if (ReadTypedNumber(text.GetString(), value)) return true;
    AfxMessageBox(TYPE_A_NUMBER, MB_OK | MB_ICONEXCLAMATION);
    if (CWnd* edit = dialog->GetDlgItem(id)) {
        edit->SetFocus();
        edit->SendMessage(EM_SETSEL, 0, -1);
    }
    return false;
}
