#pragma once
// What the one field reader answers to each bad field of BadNumberFields, so
// that a reader's table test can check the reason its message gives. The field
// is taken as it stands: a comma-separated reader sees "12,5" as two fields and
// says so in its own words.

#include "app/DocFileFormats.h"
#include "platform/text/Cp932.h"
#include "tests/support/BadFields.h"
#include "tests/support/Utf8.h"

#include <string>
#include <vector>

// The fault of a bad field read as a decimal number (integer false; exponent
// false when the format has none) or as an integer.
inline eNumberFault BadFieldFault(const stBadField& field, bool integer, bool exponent = true)
{
    const std::string text = field.text;
    if (text.empty()) return NUMBER_EMPTY;
    if (text == "nan" || text == "inf") return NUMBER_NOT_FINITE;
    if (text == "1e400") return integer || !exponent ? NUMBER_NOT_NUMBER : NUMBER_NOT_FINITE;
    return NUMBER_NOT_NUMBER;
}

// True for the kind that splits into two fields at a comma.
inline bool IsCommaSplit(const stBadField& field) { return std::string(field.text).find(',') != std::string::npos; }

// The reason a message gives for a fault, as the testkit records messages (UTF-8).
inline std::string FaultReason(eNumberFault fault) { return Cp932ToUtf8(NumberFaultText(fault)); }

// A coordinate text ("X,Y[,Z]" a line) made bad in one place: its name, the
// text, the reason a refusal gives and whether it is read all the same.
struct stCoordinateRow {
    std::string name, text, reason;
    bool read;
};

// Each bad field in X, Y and Z of the first line of text (an empty Z reads as
// 0; a comma anywhere makes a fourth field, which the layout has not), that
// line without its Z (read) and without its Y, and the text empty (named by
// the reason "座標の行がありません"). Lines end with CR LF.
inline std::vector<stCoordinateRow> CoordinateTextRows(const std::string& text)
{
    const size_t firstEnd = text.find("\r\n");
    const std::string first = text.substr(0, firstEnd), rest = text.substr(firstEnd);
    std::vector<stCoordinateRow> rows;
    for (size_t k = 0; k < 3; ++k)
        for (const stBadField& f : BadNumberFields())
            rows.push_back({"field " + std::to_string(k + 1) + ": " + f.name, ReplaceField(first, ',', k, f.text) + rest,
                            FaultReason(BadFieldFault(f, false)), k == 2 && std::string(f.text).empty()});
    rows.push_back({"Z past the end", first.substr(0, first.rfind(',')) + rest, "", true});
    rows.push_back({"Y past the end", first.substr(0, first.find(',')) + rest, FaultReason(NUMBER_EMPTY), false});
    rows.push_back({CutKindName(CUT_EMPTY), "", U8(u8"座標の行がありません"), false});
    return rows;
}
