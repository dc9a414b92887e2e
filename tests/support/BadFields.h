#pragma once
// The kinds of damage every reader test runs over: fields that are no number
// the reader may store, and the ways a file ends early. A reader's table test
// puts each bad field in each numeric place of a good line of its format and
// cuts a good file each way, then checks that the line is refused with the
// file, the line and the reason, and that the document is as it was.

#include <cstddef>
#include <string>
#include <vector>

struct stBadField {
    const char* name;    // for SCOPED_TRACE
    const char* text;    // the field's bytes (CP932)
};

// Text that a prefix reader, a blank-collapsing splitter or strtod would take
// for some number. None of them is a number. The last kind of the table, a
// field past the end of its line, is the line cut before that field: each
// reader's test makes it from its own layout.
inline const std::vector<stBadField>& BadNumberFields()
{
    static const std::vector<stBadField> kinds = {
        {"letters after digits", "12abc"},
        {"decimal comma", "12,5"},
        {"letter O for zero", "3O0.00000"},
        {"empty", ""},
        {"nan", "nan"},
        {"inf", "inf"},
        {"beyond a double", "1e400"},
        {"full-width digits", "\x82\x50\x82\x51"},   // "12" in full-width digits
    };
    return kinds;
}

// The ways a good file of text ends early: a reader refuses each, or (where
// the format has no closing record) reads exactly the whole lines there are.
enum eCutKind { CUT_MID_LINE, CUT_BETWEEN_RECORDS, CUT_EMPTY };

inline const char* CutKindName(eCutKind kind)
{
    switch (kind) {
    case CUT_MID_LINE: return "cut mid-line";
    case CUT_BETWEEN_RECORDS: return "cut between records";
    case CUT_EMPTY: return "empty";
    }
    return "";
}

// file cut the given way: mid-line in the middle of its middle line's text
// (line ends are not counted), between records after the line boundary
// closest to the middle, or nothing at all.
inline std::string CutFile(const std::string& file, eCutKind kind)
{
    if (kind == CUT_EMPTY) return {};
    std::vector<size_t> ends;   // offsets just past each LF
    for (size_t i = 0; i < file.size(); ++i)
        if (file[i] == '\n') ends.push_back(i + 1);
    if (ends.size() < 2) return file.substr(0, file.size() / 2);
    const size_t middle = ends.size() / 2;
    if (kind == CUT_BETWEEN_RECORDS) return file.substr(0, ends[middle - 1]);
    const size_t from = ends[middle - 1];
    size_t to = ends[middle] - 1;
    while (to > from && (file[to - 1] == '\r')) --to;
    return file.substr(0, from + (to - from) / 2 + ((to - from) > 1 ? 0 : 1));
}

// The field of a line of fields split by sep replaced by text (0-based field).
inline std::string ReplaceField(const std::string& line, char sep, size_t field, const std::string& text)
{
    size_t begin = 0;
    for (size_t i = 0; i < field; ++i) {
        const size_t next = line.find(sep, begin);
        if (next == std::string::npos) return line;
        begin = next + 1;
    }
    size_t end = line.find(sep, begin);
    if (end == std::string::npos) end = line.size();
    return line.substr(0, begin) + text + line.substr(end);
}
