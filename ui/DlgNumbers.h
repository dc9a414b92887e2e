#pragma once
// Numbers in a dialog's edits. Most edits read a typed text as it stands (a text
// that is no number reads 0) and show the value taken again at once, so the user
// sees what was read. An edit whose value goes into the data without being shown
// again reads the whole text with TakeTypedNumber instead. Text from a file, the
// clipboard or another program goes through the number reader
// (platform/base/NumberField.h), never through these.

#include "platform/afx/Afx.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

// The decimal number a typed text begins with (blanks skipped), 0 when it
// begins with none. "nan", "inf", a number beyond a double and "0x10" (read as
// its 0) never give a value that is no finite number.
double TypedNumber(const char* text);

// The integer a typed text begins with (blanks skipped), 0 when it begins with
// none, held to the int32 range.
inline int32_t TypedInteger(const char* text)
{
    const long v = std::strtol(text, nullptr, 10);   // number-from-user: a dialog edit, shown again as read
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// The denominator typed in a scale edit labelled "1/": "500", or the whole
// scale "1:500" or "1/500" (blanks allowed around the mark), reads 500;
// anything else as TypedInteger reads it.
int32_t TypedScale(const char* text);

inline double DlgItemNumber(const CWnd* dlg, int id)
{
    char text[64] = {};
    dlg->GetDlgItemText(id, text, sizeof(text));
    return TypedNumber(text);
}

// v as the printf format shows it in an edit; a value the format shows as zero
// has no minus ("0.000", never "-0.000"), as the tables show it.
std::string ShownNumberText(const char* format, double v);

inline void SetDlgItemNumber(CWnd* dlg, int id, double v, const char* format)
{
    dlg->SetDlgItemText(id, ShownNumberText(format, v).c_str());
}

// A typed text read whole as one finite number (blanks around it; an empty text
// is 0); false, *value untouched, for text that is no such number ("12abc", "nan").
bool ReadTypedNumber(const char* text, double* value);

// The whole text of edit id as ReadTypedNumber reads it. For text that is no such number the message
// "数値を入力してください。" is shown, the edit gets the focus with its text
// selected, and false is returned with *value untouched: the caller stores nothing.
// With empty given, an empty edit is told by *empty (true, *value untouched) in
// place of reading 0, for an edit whose empty text keeps the value held.
bool TakeTypedNumber(CWnd* dialog, int id, double* value, bool* empty = nullptr);

// The same for a packed d.mmss angle (12.3015 is 12 degrees 30' 15"): a number
// whose minutes or seconds are 60 or more ("12.6000", "12.5960"), which would be
// taken as the next degree or minute, shows "角度の分と秒は 59 までで入力してください。"
// the same way.
bool TakeTypedDms(CWnd* dialog, int id, double* dms, bool* empty = nullptr);

// A typed minutes or seconds part of an angle in its own edit, read as
// TypedNumber reads it: a part of 60 or more, or below 0, which would be taken as
// the next degree or minute, is refused the way TakeTypedDms refuses it.
bool TakeTypedDmsPart(CWnd* dialog, int id, double* value);

// The same for a whole integer within low..high: "12.5", "12,5" or a number out
// of the range shows "整数を入力してください。"; an empty edit is 0.
bool TakeTypedInteger(CWnd* dialog, int id, int32_t low, int32_t high, int32_t* value);

// The texts a dialog last showed in its number edits. A stored value is shown
// rounded (three decimals, an angle to whole seconds, a scale as an integer);
// taking that text back when the dialog ends or the edit is left would store
// the rounded value over the exact one without a word. An edit whose text is
// still the one shown has not been changed by the user: its value stays as it
// is stored, and only an edit whose text differs is read. A value typed is kept
// as read, however many decimals the edit shows it with.
class CShownNumbers {
public:
    // Shows value in edit id with the printf format and keeps the text shown.
    void Show(CWnd* dialog, int id, const char* format, double value);
    // Shows text, a value the caller wrote out, in edit id and keeps it.
    void ShowText(CWnd* dialog, int id, const std::string& text);
    // True when edit id holds other text than it was last shown with (or was
    // never shown with any): the user typed in it, and it is to be read.
    bool Changed(const CWnd* dialog, int id) const;
    // After the user typed in edit id: a number whose value the format holds
    // is shown again in it ("7.25" as "  7.2500"); one with more decimals than
    // the format shows, or text that is no number, stays as typed, so that
    // what the edit shows is what will be taken.
    static void Reformat(CWnd* dialog, int id, const char* format);

private:
    std::map<int, std::string> m_Texts;
};
