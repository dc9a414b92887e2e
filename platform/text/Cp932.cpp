/*
 * Converts text between encodings through a single loop around iconv, shared by four thin entry
 * points. Each entry point supplies its thread's converter, a replacement already in the target
 * encoding, and a skip function that measures a refused unit in the source encoding. Conversion
 * therefore carries on past bad input, and the failure is visible only in ok or in the
 * replacements.
 */
#include "Cp932.h"

#include "Mbcs.h"

#include <cerrno>
#include <iconv.h>

namespace {

// One converter per direction and thread: iconv_open is costly, and an iconv_t
// must not be shared between threads.
class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1)) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    iconv_t Get()
    {
        // Null buffers return the descriptor to its initial state, so nothing from an earlier
        // conversion carries over into this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        return m_cd;
    }

private:
    iconv_t m_cd;
};

// Converts in, stepping over a unit that iconv refuses: skip() tells how many
// input bytes make the refused unit, and replacement is written in its place.
template <typename Out, typename Skip>
Out Convert(iconv_t cd, const char* in, size_t inLen, std::string_view replacement, Skip skip, bool* ok)
{
    Out out;
    bool good = true;
    char buf[4096];
    char* src = const_cast<char*>(in);
    size_t left = inLen;
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof(buf);
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(reinterpret_cast<const typename Out::value_type*>(buf),
                   (dst - buf) / sizeof(typename Out::value_type));
        if (r != static_cast<size_t>(-1)) break;
        // A full buffer is no failure: its contents are already appended and src and left have
        // advanced, so the next round continues from there.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (a cut-off sequence at the end): replace and go on.
        good = false;
        // The skip must be at least 1 and at most left, or the loop would stall or left would wrap
        // around.
        size_t n = skip(reinterpret_cast<const unsigned char*>(src), left);
        src += n;
        left -= n;
        out.append(reinterpret_cast<const typename Out::value_type*>(replacement.data()),
                   replacement.size() / sizeof(typename Out::value_type));
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    if (ok) *ok = good;
    return out;
}

// For 82 0A only the 82 is dropped, because 0A is no trail byte, and the line break survives.
size_t SkipCp932(const unsigned char* p, size_t left)
{
    return (left >= 2 && IsSjisLeadByte(p[0]) && IsSjisTrailByte(p[1])) ? 2 : 1;
}

// For E3 81 41 this gives 2, so one replacement is written and conversion resumes at the 41.
size_t SkipUtf8(const unsigned char* p, size_t left)
{
    size_t n = 1;
    while (n < left && (p[n] & 0xC0) == 0x80) ++n;
    return n;
}

// A surrogate pair goes as a whole: D83D DE00 counts 4 bytes and yields one '?' instead of two.
size_t SkipUtf16(const unsigned char* p, size_t left)
{
    if (left >= 4) {
        unsigned hi = p[0] | (p[1] << 8);
        if (hi >= 0xD800 && hi <= 0xDBFF) return 4;
    }
    return left >= 2 ? 2 : left;
}

const char kUtf8Replacement[] = "\xEF\xBF\xBD";
const char16_t kUtf16Replacement[] = u"\uFFFD";

} // namespace

std::string Cp932ToUtf8(std::string_view cp932, bool* ok)
{
    thread_local Converter conv("UTF-8", "CP932");
    return Convert<std::string>(conv.Get(), cp932.data(), cp932.size(), kUtf8Replacement, SkipCp932, ok);
}

std::string Utf8ToCp932(std::string_view utf8, bool* ok)
{
    thread_local Converter conv("CP932", "UTF-8");
    return Convert<std::string>(conv.Get(), utf8.data(), utf8.size(), "?", SkipUtf8, ok);
}

std::u16string Cp932ToUtf16(std::string_view cp932, bool* ok)
{
    // The explicit LE form writes no byte order mark; the bytes are copied unchanged into char16_t
    // units.
    thread_local Converter conv("UTF-16LE", "CP932");
    return Convert<std::u16string>(conv.Get(), cp932.data(), cp932.size(),
                                   std::string_view(reinterpret_cast<const char*>(kUtf16Replacement), 2),
                                   SkipCp932, ok);
}

std::string Utf16ToCp932(std::u16string_view utf16, bool* ok)
{
    thread_local Converter conv("CP932", "UTF-16LE");
    return Convert<std::string>(conv.Get(), reinterpret_cast<const char*>(utf16.data()),
                                utf16.size() * sizeof(char16_t), "?", SkipUtf16, ok);
}
