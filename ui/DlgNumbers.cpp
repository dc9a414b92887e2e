// Typed numbers that go into the data as they stand: read whole or refused.
#include "ui/DlgNumbers.h"

#include "app/PlaneGeometry.h"
#include "platform/base/CString.h"
#include "platform/base/NumberField.h"

#include <cmath>
#include <cstring>

namespace {
// As the framework's own edits say it.
constexpr char TYPE_A_NUMBER[] = "数値を入力してください。";
constexpr char TYPE_AN_INTEGER[] = "整数を入力してください。";
constexpr char TYPE_A_DMS_ANGLE[] = "角度の分と秒は 59 までで入力してください。";

// Says that edit id holds no number of its kind and gives it back the focus, its text selected.
void RefuseTyped(CWnd* dialog, int id, const char* message)
{
    // The box takes the focus while it is open, so the edit is focused only after it closes.
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    if (CWnd* edit = dialog->GetDlgItem(id)) {
        edit->SetFocus();
        edit->SendMessage(EM_SETSEL, 0, -1);
    }
}

} // namespace

// "1:500" skips the 1 and the mark and reads 500. "1500" has no mark after its 1 and is read whole
// from the start of text. "1:" reads 0, so a caller that divides by the result must test it.
int32_t TypedScale(const char* text)
{
    // The whole scale: blanks, "1", blanks, then the mark.
    const auto blanks = [](const char* p) {
        while (*p == ' ' || *p == '\t') ++p;
        return p;
    };
    const char* p = blanks(text);
    if (*p == '1') {
        p = blanks(p + 1);
        if (*p == ':' || *p == '/') return TypedInteger(p + 1);
    }
    return TypedInteger(text);
}

// Marks out the decimal prefix by hand and gives only that span to ReadNumberField: "12abc" passes
// on "12", and "0x10" stops at the x and passes on "0".
double TypedNumber(const char* text)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    const char* from = p;
    if (*p == '+' || *p == '-') ++p;
    const char* digits = p;
    while (digit(*p)) ++p;
    // Set once a digit is seen on either side of the point, so "5." and ".5" go on while "-" or
    // "." alone gives 0.
    bool any = p > digits;
    if (*p == '.') {
        const char* fraction = ++p;
        while (digit(*p)) ++p;
        any = any || p > fraction;
    }
    if (!any) return 0.0;
    // An exponent counts only with a digit in it: for "3e+" the span ends before the e and 3 is
    // read.
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-') ++e;
        if (digit(*e)) {
            while (digit(*e)) ++e;
            p = e;
        }
    }
    double v = 0.0;
    return ReadNumberField(from, p, &v) == NUMBER_OK ? v : 0.0;
}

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
    // Written before any return, so the caller finds *empty set after a refusal too.
    if (empty) *empty = fault == NUMBER_EMPTY;
    if (fault == NUMBER_EMPTY && empty) return true;
    // Empty text gets this far only when the caller passed no empty pointer.
    if (fault == NUMBER_OK || fault == NUMBER_EMPTY) {
        *value = v;
        return true;
    }
    RefuseTyped(dialog, id, TYPE_A_NUMBER);
    return false;
}

bool TakeTypedDms(CWnd* dialog, int id, double* dms, bool* empty)
{
    // Starts from the caller's angle: if an empty edit is reported through empty, v is unchanged,
    // and the held angle is what gets checked and stored back.
    double v = *dms;
    if (!TakeTypedNumber(dialog, id, &v, empty)) return false;
    if (!IsDmsAngle(v)) {
        RefuseTyped(dialog, id, TYPE_A_DMS_ANGLE);
        return false;
    }
    *dms = v;
    return true;
}

bool TakeTypedDmsPart(CWnd* dialog, int id, double* value)
{
    CString text;
    dialog->GetDlgItemText(id, text);
    // Text that is no number is not refused here, unlike in TakeTypedNumber: TypedNumber turns it
    // into 0.
    const double v = TypedNumber(text.GetString());
    if (!IsDmsPart(v)) {
        RefuseTyped(dialog, id, TYPE_A_DMS_ANGLE);
        return false;
    }
    *value = v;
    return true;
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

// With "%.3f", -0.0004 prints as "-0.000"; no digit from 1 to 9 is in it, so 0.0 is printed
// instead.
std::string ShownNumberText(const char* format, double v)
{
    const std::string text = StringPrintf(format, v);
    // A finite value below zero whose text has no digit but zeros printed as zero.
    if (std::isfinite(v) && std::signbit(v) && text.find_first_of("123456789") == std::string::npos)
        return StringPrintf(format, 0.0);
    return text;
}

void CShownNumbers::Show(CWnd* dialog, int id, const char* format, double value)
{
    ShowText(dialog, id, ShownNumberText(format, value));
}

void CShownNumbers::ShowText(CWnd* dialog, int id, const std::string& text)
{
    // Changed compares the edit with this entry, so text put into the edit by another way counts
    // as typed.
    m_Texts[id] = text;
    dialog->SetDlgItemText(id, text.c_str());
}

// Shows the formatted text only if it reads back as the same value: with "%.2f", 7.5 becomes
// "7.50", but 7.256 would come back as 7.26 and stays as typed. m_Texts is left alone, so the edit
// still counts as changed unless the new text equals the one last shown.
void CShownNumbers::Reformat(CWnd* dialog, int id, const char* format)
{
    CString typed;
    dialog->GetDlgItemText(id, typed);
    double v = 0.0, shown = 0.0;
    if (!ReadTypedNumber(typed.GetString(), &v)) return;
    const std::string text = ShownNumberText(format, v);
    if (ReadTypedNumber(text.c_str(), &shown) && shown == v) dialog->SetDlgItemText(id, text.c_str());
}

bool CShownNumbers::Changed(const CWnd* dialog, int id) const
{
    CString text;
    dialog->GetDlgItemText(id, text);
    const auto shown = m_Texts.find(id);
    return shown == m_Texts.end() || shown->second != text.GetString();
}
