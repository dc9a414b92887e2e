#pragma once
// The table every reader test of a text format runs: each bad field of
// BadNumberFields() put into each number place of a sound file (fixed columns
// or comma fields), the line cut before each place, and the file cut each way
// of CutFile. A row is read (where the format gives a blank or missing field a
// meaning) or refused with one message that names the file, the line and the
// reason, and the document is then as it was.

#include "app/DocFileFormats.h"
#include "platform/text/Cp932.h"
#include "tests/support/BadFields.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Where a number stands in a sound file.
struct stNumberPlace {
    const char* name;
    int line;                    // 1-based line of the file
    int first, last;             // 1-based columns, or with last 0 the 0-based comma field first
    bool integer = false;
    bool blankReads = false;     // a blank field is read (the format's "none" or 0)
    bool pastEndReads = false;   // a line that ends before the field is read
};

// A reader and the document it fills.
struct stReaderProbe {
    std::string path;                           // the file the reader reads
    std::function<void()> readSound;            // reads the sound file at path (asserts it is read)
    std::function<bool()> read;                 // reads the file at path: true when read
    std::function<std::string()> document;      // the document as bytes, compared after a refusal
    std::function<std::vector<std::string>()> messages;   // the messages shown since the last read (UTF-8)
    std::function<void()> clearMessages;
};

inline std::vector<std::string> SplitKeepingEnds(const std::string& text)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t lf = text.find('\n', at);
        const size_t end = lf == std::string::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    return lines;
}

// The 1-based number of the last line of a text (0 for none).
inline int LastLineOf(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + (text.empty() || text.back() == '\n' ? 0 : 1);
}

// The place's field of text replaced (fixed columns: right-aligned, blanks
// before it) or, with past, the line ended before it. False when the text does
// not fit the columns, or for the line ended before its first comma field
// (an empty line, which the comma formats pass over).
inline bool PlaceField(std::string* file, const stNumberPlace& p, const std::string& text, bool past)
{
    std::vector<std::string> lines = SplitKeepingEnds(*file);
    std::string& whole = lines.at(static_cast<size_t>(p.line - 1));
    size_t body = whole.size();
    while (body > 0 && (whole[body - 1] == '\n' || whole[body - 1] == '\r')) --body;
    const std::string end = whole.substr(body);
    std::string line = whole.substr(0, body);
    if (p.last == 0) {
        if (past && p.first == 0) return false;
        size_t begin = 0;
        for (int i = 0; i < p.first; ++i) begin = line.find(',', begin) + 1;
        size_t stop = line.find(',', begin);
        if (stop == std::string::npos) stop = line.size();
        line = past ? line.substr(0, begin - 1) : line.substr(0, begin) + text + line.substr(stop);
    } else {
        const auto from = static_cast<size_t>(p.first - 1);
        const auto width = static_cast<size_t>(p.last - p.first + 1);
        if (past) {
            line = line.substr(0, from);
        } else {
            if (text.size() > width) return false;
            line.resize(std::max(line.size(), from + width), ' ');
            line.replace(from, width, std::string(width - text.size(), ' ') + text);
        }
    }
    whole = line + end;
    file->clear();
    for (const std::string& l : lines) *file += l;
    return true;
}

// The reason (CP932, as the readers word it) a bad field of this kind in this
// place is refused with; empty when it is read.
inline std::string ExpectedNumberReason(const stBadField& kind, const stNumberPlace& p)
{
    const std::string text = kind.text;
    if (text.empty()) return p.blankReads ? std::string() : NumberFaultText(NUMBER_EMPTY);
    if (text == "12,5" && p.last == 0) return MANY_FIELDS_TEXT;   // one field more than the line's layout
    if (text == "nan" || text == "inf" || (text == "1e400" && !p.integer)) return NumberFaultText(NUMBER_NOT_FINITE);
    return NumberFaultText(NUMBER_NOT_NUMBER);
}

// One row: text replaces the sound file; reason (CP932) empty: it is read
// without a message, else it is refused with one message naming the file and
// "<line> 行目: <reason>" (line 0: the reason alone), the document as it was.
// The sound file is put back.
inline void ExpectReadOrRefused(const stReaderProbe& r, const std::string& sound, const std::string& text, int line,
                                const std::string& reason)
{
    ASSERT_TRUE(WriteFileBytes(r.path, sound));
    r.readSound();
    const std::string before = r.document();
    ASSERT_TRUE(WriteFileBytes(r.path, text));
    r.clearMessages();
    const bool read = r.read();
    const std::vector<std::string> said = r.messages();
    ASSERT_TRUE(WriteFileBytes(r.path, sound));
    if (reason.empty()) {
        EXPECT_TRUE(read);
        EXPECT_TRUE(said.empty()) << (said.empty() ? "" : said[0]);
        return;
    }
    EXPECT_FALSE(read);
    EXPECT_TRUE(r.document() == before) << "the document changed";
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].find(r.path), 0u) << said[0];
    const std::string where = line > 0 ? std::to_string(line) + Cp932ToUtf8(" 行目: ") : std::string();
    EXPECT_NE(said[0].find(where + Cp932ToUtf8(reason)), std::string::npos) << said[0];
}

// Every bad field in every place of the sound file, and every place past the
// end of its line.
inline void CheckNumberPlaces(const stReaderProbe& r, const std::string& sound,
                              const std::vector<stNumberPlace>& places)
{
    for (const stNumberPlace& p : places) {
        SCOPED_TRACE(p.name);
        for (const stBadField& kind : BadNumberFields()) {
            SCOPED_TRACE(kind.name);
            std::string text = sound;
            if (!PlaceField(&text, p, kind.text, false)) continue;   // wider than the columns
            ExpectReadOrRefused(r, sound, text, p.line, ExpectedNumberReason(kind, p));
        }
        SCOPED_TRACE("a field past the end of the line");
        std::string text = sound;
        if (PlaceField(&text, p, "", true))
            ExpectReadOrRefused(r, sound, text, p.line, p.pastEndReads ? "" : NumberFaultText(NUMBER_EMPTY));
    }
}

// How a reader takes its file cut one way: reason empty, read (the format has
// no closing record there); else refused with it, naming the last line left.
struct stCutCase {
    eCutKind kind;
    const char* reason;   // CP932
};

inline void CheckCuts(const stReaderProbe& r, const std::string& sound, const std::vector<stCutCase>& cuts)
{
    for (const stCutCase& c : cuts) {
        SCOPED_TRACE(CutKindName(c.kind));
        const std::string text = CutFile(sound, c.kind);
        ExpectReadOrRefused(r, sound, text, LastLineOf(text), c.reason);
    }
}
