// DrawText: prefixes, line splitting, word breaks, alignment in a rectangle,
// ellipses and DT_CALCRECT.
//
// Word breaks (DT_WORDBREAK) fall at spaces, which are dropped at the break,
// and between characters when either is a double-byte or half-width katakana
// character (Japanese has no spaces), never inside a double-byte character. A
// small set of line-start and line-end rules keeps closing punctuation such as
// "、" and "。" off the start of a line and opening brackets off its end. A
// single-byte word longer than the line stays whole, as on Windows.

#include "GdiInternal.h"

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstring>

namespace gdi {

namespace {

struct Line {
    std::string text;      // CP932
    int width = 0;
    int underline = -1;    // character index in the line, or -1
};

bool IsSpace(uint32_t cp) { return cp == ' '; }
bool IsWide(uint32_t cp) { return cp >= 0x80; }

// Characters that may not start a line (closing marks, small kana, the long
// vowel mark) and characters that may not end one (opening marks).
bool NoLineStart(uint32_t cp)
{
    static const char16_t kSet[] = u"、。，．・：；？！゛゜ー）〕］｝〉》」』】’”ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ々ゝゞヽヾ…‥,.)]}!?:;";
    return std::char_traits<char16_t>::find(kSet, std::size(kSet) - 1, static_cast<char16_t>(cp)) != nullptr;
}
bool NoLineEnd(uint32_t cp)
{
    static const char16_t kSet[] = u"（〔［｛〈《「『【‘“([{";
    return std::char_traits<char16_t>::find(kSet, std::size(kSet) - 1, static_cast<char16_t>(cp)) != nullptr;
}

// Removes '&' prefixes: "&&" shows one '&', "&x" underlines x. Returns the
// shown text and the byte offset of the underlined character (or -1).
std::string StripPrefixes(const std::string& in, int* underlineByte)
{
    std::string out;
    *underlineByte = -1;
    const TextChars chars = DecodeText(in);
    for (size_t i = 0; i < chars.size(); ++i) {
        const int off = chars.offset[i];
        if (chars.bytes[i] == 1 && in[off] == '&') {
            if (i + 1 < chars.size() && chars.bytes[i + 1] == 1 && in[chars.offset[i + 1]] == '&') {
                out += '&';
                ++i;
            } else if (i + 1 < chars.size() && *underlineByte < 0) {
                *underlineByte = static_cast<int>(out.size());
            }
            continue;
        }
        out.append(in, static_cast<size_t>(off), static_cast<size_t>(chars.bytes[i]));
    }
    return out;
}

class Layout {
public:
    Layout(RealFont& font, int extra, UINT format) : m_font(font), m_extra(extra), m_format(format) {}

    // Lines of one paragraph (no line feeds inside); underlineByte is relative
    // to the paragraph.
    void AddParagraph(const std::string& text, int underlineByte, int maxWidth)
    {
        const TextChars chars = DecodeText(text);
        const size_t n = chars.size();
        std::vector<int> adv(n);
        for (size_t i = 0; i < n; ++i) adv[i] = m_font.Advance(chars.cps[i]) + m_extra;
        const bool wrap = (m_format & DT_WORDBREAK) && !(m_format & DT_SINGLELINE);
        size_t start = 0;
        do {
            size_t end = n;
            if (wrap) end = LineEnd(chars, adv, start, maxWidth);
            // Spaces at a break belong to neither line.
            size_t shownEnd = end;
            if (wrap && end < n)
                while (shownEnd > start && IsSpace(chars.cps[shownEnd - 1])) --shownEnd;
            Line line;
            const int from = start < n ? chars.offset[start] : static_cast<int>(text.size());
            const int to = shownEnd < n ? chars.offset[shownEnd] : static_cast<int>(text.size());
            line.text = text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
            for (size_t i = start; i < shownEnd; ++i) {
                line.width += adv[i];
                if (chars.offset[i] == underlineByte) line.underline = static_cast<int>(i - start);
            }
            m_lines.push_back(std::move(line));
            start = end;
            while (wrap && start < n && IsSpace(chars.cps[start])) ++start;
        } while (start < n);
    }

    // Cuts lines wider than maxWidth and ends them with "...".
    void AddEllipses(int maxWidth)
    {
        const int dots = m_font.Advance('.') * 3 + 3 * m_extra;
        for (Line& line : m_lines) {
            if (line.width <= maxWidth) continue;
            const TextChars chars = DecodeText(line.text);
            int width = 0;
            size_t keep = 0;
            while (keep < chars.size()) {
                const int w = m_font.Advance(chars.cps[keep]) + m_extra;
                if (width + w + dots > maxWidth) break;
                width += w;
                ++keep;
            }
            line.text = line.text.substr(0, keep < chars.size() ? static_cast<size_t>(chars.offset[keep]) : line.text.size()) + "...";
            line.width = width + dots;
            if (line.underline >= static_cast<int>(keep)) line.underline = -1;
        }
    }

    const std::vector<Line>& Lines() const { return m_lines; }

private:
    bool CanBreakBefore(const TextChars& chars, size_t i) const
    {
        const uint32_t prev = chars.cps[i - 1], next = chars.cps[i];
        if (IsSpace(prev) && !IsSpace(next)) return true;
        if (IsSpace(next) || IsSpace(prev)) return false;
        if (m_format & DT_NOFULLWIDTHCHARBREAK) return false;
        if (!IsWide(prev) && !IsWide(next)) return false;
        return !NoLineStart(next) && !NoLineEnd(prev);
    }

    // End (exclusive) of the line starting at start.
    size_t LineEnd(const TextChars& chars, const std::vector<int>& adv, size_t start, int maxWidth) const
    {
        const size_t n = chars.size();
        int x = 0;
        size_t lastBreak = start;
        for (size_t i = start; i < n; ++i) {
            if (i > start && CanBreakBefore(chars, i)) lastBreak = i;
            if (i > start && x + adv[i] > maxWidth && !IsSpace(chars.cps[i])) {
                if (lastBreak > start) return lastBreak;
                // One word longer than the line: it stays whole.
                size_t j = i;
                while (j < n && !CanBreakBefore(chars, j)) ++j;
                return j;
            }
            x += adv[i];
        }
        return n;
    }

    RealFont& m_font;
    int m_extra;
    UINT m_format;
    std::vector<Line> m_lines;
};

}  // namespace

}  // namespace gdi

using namespace gdi;

int DrawTextA(HDC hdc, LPCSTR text, int length, RECT* rect, UINT format)
{
    GDI_LOCK;
    DcObj* dc = FindDc(hdc);
    if (!dc || !rect) return 0;
    const std::string all(text ? text : "", text ? (length < 0 ? std::strlen(text) : static_cast<size_t>(length)) : 0);
    RealFont& font = *RealizeFont(dc->st.font->lf);
    const int maxWidth = rect->right - rect->left;

    int underlineByte = -1;
    const std::string shown = (format & DT_NOPREFIX) ? all : StripPrefixes(all, &underlineByte);
    if (format & DT_HIDEPREFIX) underlineByte = -1;

    Layout layout(font, dc->st.charExtra, format);
    if (format & DT_SINGLELINE) {
        std::string flat;
        int ul = underlineByte;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (shown[i] == '\r' || shown[i] == '\n') {
                if (underlineByte > static_cast<int>(i)) --ul;
                continue;
            }
            flat += shown[i];
        }
        layout.AddParagraph(flat, ul, maxWidth);
    } else {
        // Paragraphs end at CR LF, CR or LF.
        size_t begin = 0;
        while (true) {
            size_t end = begin;
            while (end < shown.size() && shown[end] != '\r' && shown[end] != '\n') ++end;
            layout.AddParagraph(shown.substr(begin, end - begin), underlineByte - static_cast<int>(begin), maxWidth);
            if (end >= shown.size()) break;
            begin = end + ((shown[end] == '\r' && end + 1 < shown.size() && shown[end + 1] == '\n') ? 2 : 1);
            if (begin >= shown.size()) break;
        }
    }
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) layout.AddEllipses(maxWidth);

    const std::vector<Line>& lines = layout.Lines();
    const int lineHeight = font.height + ((format & DT_EXTERNALLEADING) ? font.externalLeading : 0);
    const int total = lineHeight * static_cast<int>(lines.size());
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.width);

    if (format & DT_CALCRECT) {
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }

    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM) y = rect->bottom - lineHeight;
    }
    const UINT savedAlign = dc->st.textAlign;
    dc->st.textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    const UINT options = (format & DT_NOCLIP) ? 0 : ETO_CLIPPED;
    for (const Line& line : lines) {
        int x = rect->left;
        if (format & DT_CENTER) x = rect->left + (maxWidth - line.width) / 2;
        else if (format & DT_RIGHT) x = rect->right - line.width;
        DrawTextRun(*dc, x, y, options, rect, line.text.data(), static_cast<int>(line.text.size()), nullptr,
                    line.underline);
        y += lineHeight;
    }
    dc->st.textAlign = savedAlign;
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return y - rect->top;
    return total;
}
