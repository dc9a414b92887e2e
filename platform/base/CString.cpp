/*
 * Implements the methods of a mutable string kept in a std::string, m_s, whose text may mix single
 * bytes with Shift-JIS double-byte characters. Lengths, counts and indexes are in bytes, not
 * characters. Searches and many of the edits walk the text from its start by character, so the
 * second byte of a pair is not mistaken for an ordinary one. Formatting goes through
 * StringPrintfV, and LoadString gets its text from one lookup function shared by the whole
 * program, which must be set before any resource can be found.
 */
#include "CString.h"

#include "platform/text/Mbcs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Null until SetStringResourceLookup is called; while it is null, FindStringResource finds nothing
// for any id.
StringResourceLookup g_stringLookup = nullptr;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Byte offsets of the character starts of s, in order.
template <typename F>
void ForEachChar(const std::string& s, F f)
{
    // The callback gets the offset and byte length of a character and returns false to end the
    // walk.
    for (size_t i = 0; i < s.size();) {
        // A lead byte that is the last byte of the text counts as one byte, so i + n never passes
        // the end.
        size_t n = (IsSjisLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
        if (!f(i, n)) return;
        i += n;
    }
}

} // namespace

std::string StringPrintfV(const char* fmt, va_list args)
{
    char small[512];
    va_list copy;
    // The first vsnprintf uses up the list it is given, so it works on a copy and args stays fresh
    // for the second pass.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof(small), fmt, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // n leaves out the terminator: 511 characters still fit in small, while 512 need 513 bytes and
    // take the second pass.
    if (static_cast<size_t>(n) < sizeof(small)) return std::string(small, static_cast<size_t>(n));
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), fmt, args);
    // The extra byte was only room for vsnprintf's terminator and must not count as text.
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string StringPrintf(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string s = StringPrintfV(fmt, args);
    va_end(args);
    return s;
}

void SetStringResourceLookup(StringResourceLookup lookup) { g_stringLookup = lookup; }

const char* FindStringResource(UINT id) { return g_stringLookup ? g_stringLookup(id) : nullptr; }

// ---- Buffer access -----------------------------------------------------------

char* CString::GetBuffer(int minLength)
{
    // This only ever grows the text. GetBuffer(10) on "abc" makes the length 10 until
    // ReleaseBuffer cuts it back. The pointer leads into m_s itself, so a later change of size can
    // invalidate it.
    if (minLength > GetLength()) {
        // Room beyond the current text is zero-filled, so ReleaseBuffer(-1) stops
        // at the end of what the caller wrote.
        const size_t old = m_s.size();
        m_s.resize(static_cast<size_t>(minLength));
        std::fill(m_s.begin() + static_cast<ptrdiff_t>(old), m_s.end(), '\0');
    }
    return m_s.data();
}

char* CString::GetBufferSetLength(int length)
{
    m_s.resize(static_cast<size_t>(std::max(length, 0)));
    return m_s.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // A negative length means the text ends at its first zero byte. A given length can only
    // shorten: ReleaseBuffer(20) on a 10-byte buffer leaves 10.
    if (newLength < 0)
        m_s.resize(std::strlen(m_s.c_str()));
    else
        m_s.resize(std::min(static_cast<size_t>(newLength), m_s.size()));
}

// ---- Parts -------------------------------------------------------------------

CString CString::Left(int count) const
{
    count = std::clamp(count, 0, GetLength());
    return CString(m_s.substr(0, static_cast<size_t>(count)));
}

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    // The clamp keeps the unsigned subtraction from wrapping. Right(2) of "abcde" starts at offset
    // 3 and gives "de".
    return CString(m_s.substr(m_s.size() - static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    first = std::clamp(first, 0, GetLength());
    // first must be clamped before this, so that the upper bound is not negative. Mid(3, 10) of
    // "abcde" gets count 2 and returns "de".
    count = std::clamp(count, 0, GetLength() - first);
    return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

// ---- Search ------------------------------------------------------------------

int CString::Find(char c, int start) const
{
    if (start < 0 || start >= GetLength()) return -1;
    int found = -1;
    // The walk begins at 0 even when start is larger, because only the bytes before it tell
    // whether a byte is the second half of a pair. In the pair 0x83 0x5C, a search for a backslash
    // (0x5C) finds nothing.
    ForEachChar(m_s, [&](size_t i, size_t n) {
        if (i >= static_cast<size_t>(start) && n == 1 && m_s[i] == c) {
            found = static_cast<int>(i);
            return false;
        }
        return true;
    });
    return found;
}

int CString::Find(const char* sub, int start) const
{
    // Unlike the search for a single char, start may equal the length here, where an empty sub is
    // still found.
    if (!sub || start < 0 || start > GetLength()) return -1;
    const size_t n = std::strlen(sub);
    if (n == 0) return start;
    int found = -1;
    ForEachChar(m_s, [&](size_t i, size_t) {
        // Near the end compare sees fewer than n bytes, which cannot equal sub, so no separate
        // bounds check is needed.
        if (i >= static_cast<size_t>(start) && m_s.compare(i, n, sub) == 0) {
            found = static_cast<int>(i);
            return false;
        }
        return true;
    });
    return found;
}

int CString::ReverseFind(char c) const
{
    int found = -1;
    // The walk runs to the end and keeps the last match, since stepping backwards could not tell a
    // second byte from a single one.
    ForEachChar(m_s, [&](size_t i, size_t n) {
        if (n == 1 && m_s[i] == c) found = static_cast<int>(i);
        return true;
    });
    return found;
}

int CString::FindOneOf(const char* chars) const
{
    int found = -1;
    ForEachChar(m_s, [&](size_t i, size_t n) {
        // strchr also matches the terminator of chars, so a zero byte in the text has to be ruled
        // out first.
        if (n == 1 && m_s[i] != '\0' && std::strchr(chars, m_s[i])) {
            found = static_cast<int>(i);
            return false;
        }
        return true;
    });
    return found;
}

// A null s compares as empty text, and strcmp ignores whatever follows a zero byte in m_s.
int CString::Compare(const char* s) const { return std::strcmp(m_s.c_str(), s ? s : ""); }

int CString::CompareNoCase(const char* s) const { return MbcsCompareNoCase(m_s.c_str(), s ? s : ""); }

// ---- Changes -----------------------------------------------------------------

CString& CString::MakeUpper()
{
    MbcsMakeUpper(m_s.data());
    return *this;
}

CString& CString::MakeLower()
{
    MbcsMakeLower(m_s.data());
    return *this;
}

CString& CString::MakeReverse()
{
    // Characters change places; the bytes of a double-byte character keep their order.
    std::string out;
    out.reserve(m_s.size());
    ForEachChar(m_s, [&](size_t i, size_t n) {
        out.insert(0, m_s, i, n);
        return true;
    });
    m_s = std::move(out);
    return *this;
}

int CString::Replace(char oldChar, char newChar)
{
    int count = 0;
    // n is worked out before the callback runs, so overwriting the byte does not disturb the walk.
    ForEachChar(m_s, [&](size_t i, size_t n) {
        if (n == 1 && m_s[i] == oldChar) {
            m_s[i] = newChar;
            ++count;
        }
        return true;
    });
    return count;
}

int CString::Replace(const char* oldText, const char* newText)
{
    const size_t n = oldText ? std::strlen(oldText) : 0;
    if (n == 0) return 0;
    const char* repl = newText ? newText : "";
    std::string out;
    int count = 0;
    size_t i = 0;
    while (i < m_s.size()) {
        // Matches are tried only at character starts, and inserted text is not searched again:
        // replacing "a" with "aa" in "aa" gives "aaaa" and a count of 2. m_s stays unchanged until
        // the loop ends, so both arguments may point into it.
        if (m_s.compare(i, n, oldText) == 0) {
            out += repl;
            i += n;
            ++count;
            continue;
        }
        size_t len = (IsSjisLeadByte(static_cast<unsigned char>(m_s[i])) && i + 1 < m_s.size()) ? 2 : 1;
        out.append(m_s, i, len);
        i += len;
    }
    m_s = std::move(out);
    return count;
}

int CString::Remove(char c)
{
    std::string out;
    int count = 0;
    ForEachChar(m_s, [&](size_t i, size_t n) {
        if (n == 1 && m_s[i] == c)
            ++count;
        else
            out.append(m_s, i, n);
        return true;
    });
    m_s = std::move(out);
    return count;
}

int CString::Insert(int index, char c)
{
    index = std::clamp(index, 0, GetLength());
    m_s.insert(m_s.begin() + index, c);
    return GetLength();
}

int CString::Insert(int index, const char* s)
{
    index = std::clamp(index, 0, GetLength());
    m_s.insert(static_cast<size_t>(index), s ? s : "");
    return GetLength();
}

int CString::Delete(int index, int count)
{
    // A negative index moves to 0 without reducing count, so Delete(-2, 3) removes the first three
    // bytes. A count past the end is cut off by erase.
    if (index < 0) index = 0;
    if (index < GetLength() && count > 0)
        m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
    return GetLength();
}

CString& CString::TrimLeft()
{
    size_t i = 0;
    while (i < m_s.size() && IsSpace(m_s[i])) ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimLeft(char c)
{
    // For a zero c the set is empty, so nothing is trimmed.
    const char s[2] = {c, '\0'};
    return TrimLeft(s);
}

CString& CString::TrimLeft(const char* chars)
{
    size_t i = 0;
    while (i < m_s.size() && m_s[i] != '\0' && std::strchr(chars, m_s[i]) &&
           !IsSjisLeadByte(static_cast<unsigned char>(m_s[i])))
        ++i;
    m_s.erase(0, i);
    return *this;
}

CString& CString::TrimRight()
{
    // The end is found by a walk, so a trail byte equal to a space-like byte of a
    // double-byte character is never cut off.
    size_t keep = 0;
    // keep ends just past the last character that is not a space, so text made only of spaces
    // leaves it 0 and becomes empty.
    ForEachChar(m_s, [&](size_t i, size_t n) {
        if (!(n == 1 && IsSpace(m_s[i]))) keep = i + n;
        return true;
    });
    m_s.resize(keep);
    return *this;
}

CString& CString::TrimRight(char c)
{
    const char s[2] = {c, '\0'};
    return TrimRight(s);
}

CString& CString::TrimRight(const char* chars)
{
    size_t keep = 0;
    ForEachChar(m_s, [&](size_t i, size_t n) {
        if (!(n == 1 && m_s[i] != '\0' && std::strchr(chars, m_s[i]))) keep = i + n;
        return true;
    });
    m_s.resize(keep);
    return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char c) { return TrimRight(c).TrimLeft(c); }
CString& CString::Trim(const char* chars) { return TrimRight(chars).TrimLeft(chars); }

CString CString::Tokenize(const char* delims, int& pos) const
{
    // The end is signalled by pos becoming -1, on the call after the last token. With "a,b" and
    // ",", the calls return "a" with pos 2, "b" with pos 3, then an empty string with pos -1.
    if (pos < 0 || pos >= GetLength()) {
        pos = -1;
        return CString();
    }
    auto isDelim = [&](size_t i) {
        return m_s[i] != '\0' && std::strchr(delims, m_s[i]) && !IsSjisLeadByte(static_cast<unsigned char>(m_s[i]));
    };
    size_t i = static_cast<size_t>(pos);
    while (i < m_s.size() && isDelim(i)) ++i;
    if (i >= m_s.size()) {
        pos = -1;
        return CString();
    }
    size_t start = i;
    // Leading delimiters were skipped above, so a run of them yields no empty tokens. Stepping by
    // character keeps a second byte from ending the token.
    while (i < m_s.size() && !isDelim(i))
        i += (IsSjisLeadByte(static_cast<unsigned char>(m_s[i])) && i + 1 < m_s.size()) ? 2 : 1;
    // Steps over the one delimiter that ended the token, but not beyond the end of the text.
    pos = static_cast<int>(std::min(i + 1, m_s.size()));
    return CString(m_s.substr(start, i - start));
}

// ---- Formatting ----------------------------------------------------------------

void CString::FormatV(const char* fmt, va_list args) { m_s = StringPrintfV(fmt, args); }

// The new text is complete before m_s changes, so an argument may point into this string's own
// text.
void CString::AppendFormatV(const char* fmt, va_list args) { m_s += StringPrintfV(fmt, args); }

void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CString::AppendFormat(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    AppendFormatV(fmt, args);
    va_end(args);
}

BOOL CString::LoadString(UINT id)
{
    const char* text = FindStringResource(id);
    // An unknown id empties the string; the return value tells that apart from a resource whose
    // text is empty.
    m_s = text ? text : "";
    return text != nullptr;
}
