#pragma once
// A sweep of a text reader over files one slip away from a good one: each
// number of a small good file in turn replaced by what a damaged or hand-edited
// file holds there (a cut number, a doubled sign, "1e400", "nan", "0x1A", a
// decimal comma, full-width digits, a unit letter, nothing), and the whole file
// changed once (a lone CR for each line end, a BOM, no line end after the last
// line, a tab for a separator, a line split or cut, a field too many); with
// ALL_SLIPS also a sign or a point alone, two numbers, a fraction or eleven
// digits where an integer may stand, a number one column past its fixed field,
// mixed line ends and UTF-16. A reader must then either refuse the file naming
// a line, or load exactly what the good file loads but for the changed number,
// which may only take a value the changed text holds ("12." is 12). A family's
// adapter gives the values a read loaded as one list of numbers in file order.

#include "tests/support/Utf8.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace reader_mutations {

// What a reader made of a text: refused (with the line it named), read whole,
// or read with lines left out that it counted and named.
struct Loaded {
    // NOTHING: no record of the format at all (the callers say the file holds none).
    enum Kind { REFUSED, WHOLE, LINES_LEFT_OUT, NOTHING } kind = REFUSED;
    int64_t line = 0;
    std::vector<double> values;
};
using Reader = std::function<Loaded(const std::string& text)>;

inline Loaded Refused(int64_t line)
{
    Loaded r;
    r.kind = Loaded::REFUSED;
    r.line = line;
    return r;
}

inline Loaded Whole(std::vector<double> values)
{
    Loaded r;
    r.kind = Loaded::WHOLE;
    r.values = std::move(values);
    return r;
}

// The line a refusal's message names ("N 行目", the message in UTF-8), or 0.
inline int64_t LineNamedIn(const std::string& message)
{
    const size_t at = message.find(U8(u8" 行目"));
    if (at == std::string::npos) return 0;
    size_t begin = at;
    while (begin > 0 && message[begin - 1] >= '0' && message[begin - 1] <= '9') --begin;
    return std::atoll(message.substr(begin, at - begin).c_str());   // the program's own message, not file data
}

// The numbers of a text the writer of a format made, in order: the values of a
// read made comparable through the format's own writer.
inline std::vector<double> NumbersOf(const std::string& text)
{
    std::vector<double> out;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        const bool starts = (c >= '0' && c <= '9') ||
                            ((c == '-' || c == '.') && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9');
        if (!starts || (i > 0 && static_cast<unsigned char>(text[i - 1]) >= 0x41)) {   // digits inside a name
            ++i;
            continue;
        }
        size_t e = i + 1;
        while (e < text.size() && ((text[e] >= '0' && text[e] <= '9') || text[e] == '.')) ++e;
        out.push_back(std::strtod(text.substr(i, e - i).c_str(), nullptr));   // not file data: the writer's text
        i = e;
    }
    return out;
}

// ---- The changes -------------------------------------------------------------------------

inline bool IsNumberByte(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }
inline bool IsFieldEdge(const std::string& t, size_t at)
{
    if (at >= t.size()) return true;
    const char c = t[at];
    return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n' || c == '<' || c == '>';   // or a tag
}

// A number field of the text: [begin, end), the blanks before it from pad, its line (1-based).
struct Place {
    size_t pad, begin, end;
    int64_t line;
};

inline std::vector<Place> NumberPlaces(const std::string& t)
{
    std::vector<Place> out;
    int64_t line = 1;
    for (size_t i = 0; i < t.size();) {
        if (t[i] == '\n') {
            ++line;
            ++i;
            continue;
        }
        if (!IsNumberByte(t[i]) || !(i == 0 || IsFieldEdge(t, i - 1))) {
            ++i;
            continue;
        }
        size_t e = i;
        bool digit = false;
        while (e < t.size() && IsNumberByte(t[e])) digit = digit || (t[e] >= '0' && t[e] <= '9'), ++e;
        if (digit && IsFieldEdge(t, e)) {
            size_t pad = i;
            while (pad > 0 && t[pad - 1] == ' ') --pad;
            out.push_back({pad, i, e, line});
        }
        i = e;
    }
    return out;
}

// A field's replacement: the text and the values a reader may take from it.
struct FieldChange {
    const char* what;
    std::function<std::string(const std::string&)> make;
    bool mayBeRead;   // the changed text still holds one number (the cut "12.")
    bool further = false;   // one of the further slips (ALL_SLIPS)
};

inline std::string CutAtPoint(const std::string& n)
{
    const size_t dot = n.find('.');
    return dot == std::string::npos ? n + "." : n.substr(0, dot + 1);
}

inline const std::vector<FieldChange>& FieldChanges()
{
    static const std::vector<FieldChange> changes = {
        {"cut number", CutAtPoint, true},
        {"doubled sign", [](const std::string& n) { return n[0] == '-' ? "-" + n : "--" + n; }, false},
        {"1e400", [](const std::string&) { return std::string("1e400"); }, false},
        {"nan", [](const std::string&) { return std::string("nan"); }, false},
        {"inf", [](const std::string&) { return std::string("inf"); }, false},
        {"hex", [](const std::string&) { return std::string("0x1A"); }, false},
        {"decimal comma", [](const std::string&) { return std::string("1,5"); }, false},
        {"two points", [](const std::string&) { return std::string("1.2.3"); }, false},
        {"thousands", [](const std::string&) { return std::string("1,234.5"); }, false},
        {"full-width digits", [](const std::string&) { return std::string("\x82\x50\x82\x51"); }, false},
        {"unit letter", [](const std::string& n) { return n + "m"; }, false},
        {"empty", [](const std::string&) { return std::string(); }, false},
        {"sign alone", [](const std::string&) { return std::string("-"); }, false, true},
        {"plus alone", [](const std::string&) { return std::string("+"); }, false, true},
        {"point alone", [](const std::string&) { return std::string("."); }, false, true},
        {"two numbers", [](const std::string&) { return std::string("12 34"); }, false, true},
        {"too small", [](const std::string&) { return std::string("-1e-400"); }, true, true},   // reads as -0
        {"Arabic-Indic digits", [](const std::string&) { return std::string("\xD9\xA1\xD9\xA2"); }, false, true},
        {"fraction", [](const std::string&) { return std::string("3.7"); }, true, true},        // an integer field refuses it
        {"eleven digits", [](const std::string&) { return std::string("99999999999"); }, true, true},
    };
    return changes;
}

// The changed text: in a fixed-column format the field keeps its width (the
// change right-aligned in the blanks before it and the number), else the
// number's bytes are replaced. Empty when it does not fit.
inline std::string Changed(const std::string& t, const Place& p, const std::string& with, bool fixed, bool* fits)
{
    *fits = true;
    if (!fixed) return t.substr(0, p.begin) + with + t.substr(p.end);
    const size_t width = p.end - p.pad;
    if (with.size() > width) {
        *fits = false;
        return {};
    }
    return t.substr(0, p.pad) + std::string(width - with.size(), ' ') + with + t.substr(p.end);
}

// A whole-file change; a text the change leaves as it was is not tried.
struct FileChange {
    const char* what;
    std::function<std::string(const std::string&, char sep)> make;
    bool prefixOnly;   // the file is cut: a read may hold only what the good one holds before the cut
    bool wholeFile = false;   // no text of the format at all: what is told need name no line
    bool further = false;     // one of the further slips (ALL_SLIPS)
};

inline std::string Replaced(std::string t, const std::string& from, const std::string& to)
{
    for (size_t at = 0; (at = t.find(from, at)) != std::string::npos; at += to.size()) t.replace(at, from.size(), to);
    return t;
}

// The line ends CR LF, LF and a lone CR in turn.
inline std::string MixedLineEnds(const std::string& t)
{
    static const char* const ends[] = {"\r\n", "\n", "\r"};
    std::string out, body = Replaced(t, "\r\n", "\n");
    size_t k = 0;
    for (char c : body) {
        if (c == '\n') out += ends[k++ % 3];
        else out += c;
    }
    return out;
}

// The text as a UTF-16 file with its byte-order mark (each byte a character).
inline std::string Utf16Le(const std::string& t)
{
    std::string out = "\xFF\xFE";
    for (char c : t) out += std::string{c, '\0'};
    return out;
}

// The start of the data line in the middle of the text.
inline size_t MiddleLine(const std::string& t)
{
    size_t at = t.rfind('\n', t.size() / 2);
    return at == std::string::npos ? 0 : at + 1;
}

inline const std::vector<FileChange>& FileChanges()
{
    static const std::vector<FileChange> changes = {
        {"lone CR", [](const std::string& t, char) { return Replaced(Replaced(t, "\r\n", "\n"), "\n", "\r"); }, false},
        {"LF only", [](const std::string& t, char) { return Replaced(t, "\r\n", "\n"); }, false},
        {"mixed line ends", [](const std::string& t, char) { return MixedLineEnds(t); }, false, false, true},
        {"UTF-16", [](const std::string& t, char) { return Utf16Le(t); }, false, true, true},
        {"BOM", [](const std::string& t, char) { return "\xEF\xBB\xBF" + t; }, false},
        {"no last line end",
         [](const std::string& t, char) {
             std::string s = t;
             while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
             return s;
         },
         false},
        {"tab separator",
         [](const std::string& t, char sep) {
             if (sep == ',') return Replaced(t, ",", "\t");
             // The blanks before the first number of the middle line become one tab.
             std::string s = t;
             const size_t line = MiddleLine(s);
             const size_t blank = s.find("  ", line);
             if (blank == std::string::npos || blank > s.find('\n', line)) return s;
             size_t e = blank;
             while (e < s.size() && s[e] == ' ') ++e;
             return s.substr(0, blank) + "\t" + s.substr(e);
         },
         false},
        {"field too many",
         [](const std::string& t, char sep) {
             std::string s = t;
             // The first line from the middle on that ends with a number with decimals (no name).
             size_t line = MiddleLine(s);
             size_t end = s.find_first_of("\r\n", line);
             auto endsWithNumber = [&](size_t e) {
                 const size_t field = s.find_last_of(" ,", e - 1);
                 return e > line && (s[e - 1] == ',' || (s[e - 1] >= '0' && s[e - 1] <= '9' &&
                                                         s.find('.', field) < e));
             };
             while (end != std::string::npos && !endsWithNumber(end)) {
                 line = s.find('\n', end);
                 if (line == std::string::npos) return s;
                 end = s.find_first_of("\r\n", ++line);
             }
             if (end == std::string::npos) end = s.size();
             return s.substr(0, end) + (sep == ',' ? ",9.5" : "     9.500") + s.substr(end);
         },
         false},
        {"line split",
         [](const std::string& t, char) {
             std::string s = t;
             const size_t line = MiddleLine(s);
             size_t end = s.find_first_of("\r\n", line);
             if (end == std::string::npos) end = s.size();
             const size_t mid = s.find_first_of(" ,", line + (end - line) / 2);
             if (mid == std::string::npos || mid >= end) return s;
             return s.substr(0, mid) + "\r\n" + s.substr(mid);
         },
         false},
        {"file cut mid-line",
         [](const std::string& t, char) {
             const size_t line = MiddleLine(t);
             const size_t end = t.find_first_of("\r\n", line);
             const size_t mid = t.find_first_of(" ,", line + ((end == std::string::npos ? t.size() : end) - line) / 2);
             return t.substr(0, mid == std::string::npos ? line + 1 : mid + 1);
         },
         true},
    };
    return changes;
}

// ---- The sweep --------------------------------------------------------------------------------

struct Family {
    const char* name;
    std::string good;      // a good file
    bool fixed;            // fixed columns: a changed field keeps its width
    char sep;              // ',' or ' '
    Reader read;
    // Fields a format reads as a defined default when empty (that default is
    // then one of the values the field holds).
    std::vector<double> emptyMeans = {};
    // Made of every changed text before the read (a checksum made right).
    std::function<std::string(const std::string&)> mend = nullptr;
    // Changes the format's own rules give a meaning (by the change's name and
    // the line's text; the file changes have an empty line): not tried.
    std::function<bool(const std::string& change, const std::string& line)> ruled = nullptr;
    // The values loaded are computed from the fields (coordinates from
    // latitudes): the cut number, which reads as the number it is, is not tried.
    bool computed = false;
};

inline std::string Show(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n\n";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

// The values b may hold against the good read a: the same list, but where a's
// value is was, b may hold one of may instead.
inline bool SameBut(const std::vector<double>& a, const std::vector<double>& b, double was,
                    const std::vector<double>& may, std::string* why)
{
    if (a.size() != b.size()) {
        *why = "loaded " + std::to_string(b.size()) + " values, the good file " + std::to_string(a.size());
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i]))) continue;
        bool ok = false;
        if (a[i] == was)
            for (double m : may) ok = ok || m == b[i];
        if (!ok) {
            std::ostringstream s;
            s.precision(17);
            s << "value " << i << " is " << b[i] << ", the good file's " << a[i];
            *why = s.str();
            return false;
        }
    }
    return true;
}

// b holds no value a does not hold in the same place (lines left out only).
inline bool Subsequence(const std::vector<double>& a, const std::vector<double>& b)
{
    size_t j = 0;
    for (size_t i = 0; i < a.size() && j < b.size(); ++i)
        if (a[i] == b[j]) ++j;
    return j == b.size();
}

// The slips a sweep puts in: the first ones, or all (with a sign or point
// alone, two numbers, a number too small for a double, Arabic-Indic digits, a
// fraction, eleven digits, a number past its fixed field, mixed line ends and
// UTF-16), which the readers of points, alignments, sections and the program's
// own files are swept over.
enum eSlips : uint8_t { FIRST_SLIPS, ALL_SLIPS };

// Every fault of the family, one a line (with TERRAVA_SHOW_MUTANTS set, each
// followed by the text that gave it).
inline std::string Sweep(const Family& f, eSlips slips = FIRST_SLIPS)
{
    std::string faults;
    const Loaded good = f.read(f.mend ? f.mend(f.good) : f.good);
    if (good.kind != Loaded::WHOLE || good.values.empty()) return std::string(f.name) + ": the good file is not read\n";
    auto judge = [&](const std::string& what, int64_t line, const std::string& text, double was,
                     const std::vector<double>& may, bool prefixOnly, bool wholeFile = false) {
        const Loaded r = f.read(f.mend ? f.mend(text) : text);
        std::string why;
        if (r.kind == Loaded::NOTHING) {
            // Nothing of the format was found: the caller says so.
        } else if (r.kind == Loaded::REFUSED) {
            if (r.line <= 0 && !wholeFile) why = "refused without a line";
        } else if (r.kind == Loaded::LINES_LEFT_OUT) {
            if (r.line <= 0 && !wholeFile) why = "lines left out without a line";
            else if (!Subsequence(good.values, r.values) && !SameBut(good.values, r.values, was, may, &why))
                why = "lines left out, and a value changed";
        } else if (prefixOnly) {
            if (!Subsequence(good.values, r.values) || r.values.size() == good.values.size())
                why = "read whole, values " + std::to_string(r.values.size()) + " of " +
                      std::to_string(good.values.size());
            else why = "read whole though cut: " + std::to_string(r.values.size()) + " of " +
                       std::to_string(good.values.size()) + " values";
        } else {
            SameBut(good.values, r.values, was, may, &why);
        }
        if (!why.empty())
            faults += std::string(f.name) + ", " + what + " at line " + std::to_string(line) + ": " + why + "\n" +
                      (getenv("TERRAVA_SHOW_MUTANTS") ? Show(text) + "\n" : "");
    };
    for (const Place& p : NumberPlaces(f.good)) {
        const std::string number = f.good.substr(p.begin, p.end - p.begin);
        const double was = std::strtod(number.c_str(), nullptr);   // not file data: the test's own fixture
        const size_t lineStart = f.good.rfind('\n', p.begin) == std::string::npos ? 0 : f.good.rfind('\n', p.begin) + 1;
        const std::string lineText = f.good.substr(lineStart, f.good.find_first_of("\r\n", p.begin) - lineStart);
        for (const FieldChange& c : FieldChanges()) {
            if (c.further && slips != ALL_SLIPS) continue;
            if (f.ruled && f.ruled(c.what, lineText)) continue;
            // "1,5" in a comma format, or "12 34" where blanks separate, is two
            // fields, which the file then holds.
            if ((f.sep == ',' || !f.fixed) && c.make(number).find(f.sep) != std::string::npos) continue;
            // Computed values: the cut number reads as every number does.
            if (f.computed && c.mayBeRead) continue;
            const std::string with = c.make(number);
            bool fits = true;
            const std::string text = Changed(f.good, p, with, f.fixed, &fits);
            if (!fits) continue;
            std::vector<double> may;
            if (c.mayBeRead) may.push_back(std::strtod(with.c_str(), nullptr));   // not file data: as above
            if (with.empty()) may = f.emptyMeans;
            judge(std::string(c.what) + " \"" + number + "\"", p.line, text, was, may, false);
        }
        // In fixed columns, a number one column wider than its field, its last
        // digit in the column after it: read whole or refused, never cut there.
        const size_t width = p.end - p.pad;
        if (slips == ALL_SLIPS && f.fixed && width >= 4 && !(f.ruled && f.ruled("past its field", lineText))) {
            const std::string text = f.good.substr(0, p.pad) + std::string(width - 3, ' ') + "1234" + f.good.substr(p.end);
            judge("past its field \"" + number + "\"", p.line, text, was, {1234.0}, false);
        }
    }
    for (const FileChange& c : FileChanges()) {
        if (c.further && slips != ALL_SLIPS) continue;
        const std::string text = c.make(f.good, f.sep);
        if (f.ruled && f.ruled(c.what, "")) continue;
        if (text != f.good) judge(c.what, 0, text, std::nan(""), {}, c.prefixOnly, c.wholeFile);
    }
    return faults;
}

// ---- Binary files ------------------------------------------------------------------------------
//
// A binary reader over files one slip away from a good one: each count made
// larger than the file or negative, each index far out of range (a negative
// one may be a mark of the format), each double NaN
// or infinite, the file cut before each field and inside it, a byte too many.
// A reader must refuse the file (a record may be 0: the header), or load what
// the good file loads (a byte it never reads may change), never a value that is
// not finite or one the file does not hold.

struct BinaryField {
    size_t at;   // byte offset
    enum Kind { COUNT, INDEX, REAL } kind;   // int32 count, int32 index into a table, double
};

struct BinaryFamily {
    const char* name;
    std::string good;
    std::vector<BinaryField> fields;
    Reader read;
};

inline std::string WithInt32(std::string t, size_t at, int32_t v)
{
    std::memcpy(&t[at], &v, sizeof v);
    return t;
}

inline std::string WithDouble(std::string t, size_t at, double v)
{
    std::memcpy(&t[at], &v, sizeof v);
    return t;
}

inline std::string BinarySweep(const BinaryFamily& f)
{
    std::string faults;
    const Loaded good = f.read(f.good);
    if (good.kind != Loaded::WHOLE || good.values.empty()) return std::string(f.name) + ": the good file is not read\n";
    auto judge = [&](const std::string& what, const std::string& bytes) {
        const Loaded r = f.read(bytes);
        std::string why;
        for (double v : r.values)
            if (!std::isfinite(v)) why = "loaded a value that is not finite";
        if (!why.empty() || r.kind == Loaded::REFUSED || r.kind == Loaded::NOTHING) {
        } else if (r.kind == Loaded::LINES_LEFT_OUT) {
            if (!Subsequence(good.values, r.values)) why = "records left out, and a value changed";
        } else if (r.values != good.values) {
            why = "read whole, " + std::to_string(r.values.size()) + " values of " + std::to_string(good.values.size()) +
                  (r.values.size() == good.values.size() ? ", a value changed" : "");
        }
        if (!why.empty()) faults += std::string(f.name) + ", " + what + ": " + why + "\n";
    };
    for (const BinaryField& field : f.fields) {
        const std::string at = " at byte " + std::to_string(field.at);
        int32_t was = 0;
        std::memcpy(&was, &f.good[field.at], sizeof was);
        if (field.kind == BinaryField::COUNT) {
            for (int32_t v : {was + 1, was * 1000 + 7, INT32_MAX, -1, INT32_MIN})
                judge("count " + std::to_string(v) + at, WithInt32(f.good, field.at, v));
        } else if (field.kind == BinaryField::INDEX) {
            for (int32_t v : {was + 1000000, INT32_MAX, INT32_MIN})
                judge("index " + std::to_string(v) + at, WithInt32(f.good, field.at, v));
        } else {
            for (double v : {std::nan(""), HUGE_VAL, -HUGE_VAL})
                judge("double " + std::to_string(v) + at, WithDouble(f.good, field.at, v));
        }
        judge("cut before the field" + at, f.good.substr(0, field.at));
        judge("cut inside the field" + at, f.good.substr(0, field.at + 2));
    }
    judge("last byte cut", f.good.substr(0, f.good.size() - 1));
    judge("a byte too many", f.good + std::string(1, '\0'));
    return faults;
}

} // namespace reader_mutations
