#pragma once
// The map readers' table tests: a good file of lines, the numbers in it, and
// every kind of BadNumberFields put in each number's place (and the line cut
// before it), with the reason a refusal gives for each.

#include "tests/support/BadFields.h"
#include "tests/support/Utf8.h"

#include <algorithm>
#include <string>
#include <vector>

// A number of a good file: its 1-based line and its text there (the first
// occurrence in the line); integer: the field holds whole numbers only.
struct stNumberPlace {
    int line;
    std::string text;
    bool integer = false;
};

struct stNumberVariant {
    std::string name;      // for SCOPED_TRACE
    std::string file;      // lines joined with "\n"
    stNumberPlace place;
    const char* bad;       // the bad field; null: the line cut before the number
};

// The lines of a text without their "\n" (a last line without one counts).
inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t lf = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, lf - at));
        at = lf + 1;
    }
    return lines;
}

// The 1-based number of the first line holding needle (0: none).
inline int LineOf(const std::vector<std::string>& lines, const std::string& needle)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(needle) != std::string::npos) return int(i + 1);
    return 0;
}

inline std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

inline std::vector<stNumberVariant> NumberVariants(const std::vector<std::string>& lines,
                                                   const std::vector<stNumberPlace>& places)
{
    std::vector<stNumberVariant> out;
    std::vector<stBadField> kinds = BadNumberFields();
    kinds.push_back({"past the end of the line", nullptr});
    for (const stNumberPlace& p : places) {
        for (const stBadField& k : kinds) {
            std::vector<std::string> ls = lines;
            std::string& l = ls[size_t(p.line - 1)];
            const size_t at = l.find(p.text);
            if (at == std::string::npos) continue;
            l = k.text ? l.substr(0, at) + k.text + l.substr(at + p.text.size()) : l.substr(0, at);
            out.push_back({"line " + std::to_string(p.line) + " \"" + p.text + "\": " + k.name, JoinLines(ls), p, k.text});
        }
    }
    return out;
}

// The reason of the message (UTF-8) that refuses v.
inline std::string NumberVariantReason(const stNumberVariant& v)
{
    const std::string bad = v.bad ? v.bad : "";
    if (bad.empty()) return U8(u8"値がありません");
    if (bad == "nan" || bad == "inf" || (bad == "1e400" && !v.place.integer)) return U8(u8"有限の数値ではありません");
    return U8(u8"数値になっていません");
}

// The whole message of a refused file.
// The refusal of the file at path for reason at the 1-based line.
inline std::string RefusedAtLineText(const std::string& path, int64_t line, const std::string& reason)
{
    return path + U8(u8"\nは壊れているため読み込みませんでした。\n") + std::to_string(line) + U8(u8" 行目: ") + reason;
}

inline std::string NumberRefusedText(const std::string& path, const stNumberVariant& v)
{
    return RefusedAtLineText(path, v.place.line, NumberVariantReason(v));
}
