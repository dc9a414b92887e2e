// Shift-JIS text helpers and number formatting.

#include "TextHelpers.h"

#include "platform/base/NumberField.h"
#include "platform/text/Mbcs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace {

constexpr int FORMAT_DECIMAL_MAX_D = 6;
constexpr double POW10[FORMAT_DECIMAL_MAX_D + 2] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7};

constexpr double EXACT_INTEGER_LIMIT = 9007199254740992.0;   // 2^53: every integer below is a double

// The digits of n with a '.' before the last d of them, at least d + 1 digits
// (leading zeros), after a '-' when negative; returns the characters written.
// Integer digits are exact and cheap, where dividing the double by powers of
// ten costs a division per digit.
int FormatScaledInteger(char* out, int d, uint64_t n, bool negative)
{
    char digits[FORMAT_DECIMAL_MAX_DIGITS];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count < d + 1) digits[count++] = '0';
    char* w = out;
    if (negative) *w++ = '-';
    for (int k = count - 1; k >= 0; --k) {
        *w++ = digits[k];
        if (k == d && d > 0) *w++ = '.';
    }
    *w = '\0';
    return static_cast<int>(w - out);
}

// Where the tokenizer goes on: the delimiter that ended the last token, or null
// when the text is used up.
char* g_TokenDelimiter = nullptr;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// text with "," inserted into its first run of digits.
std::string WithThousandsSeparators(std::string_view text)
{
    const size_t first = text.find_first_of("0123456789");
    if (first == std::string_view::npos) return std::string(text);
    size_t end = first;
    while (end < text.size() && IsDigit(text[end])) ++end;
    std::string out(text.substr(0, first));
    for (size_t i = first; i < end; ++i) {
        out += text[i];
        const size_t following = end - i - 1;
        if (following > 0 && following % 3 == 0) out += ',';
    }
    out += text.substr(end);
    return out;
}

// Whether text, written for x, is a number in at most most columns.
bool TextFits(double x, const std::string& text, int most)
{
    return std::isfinite(x) && text.size() <= static_cast<size_t>(std::max(most, 0));
}

} // namespace

// ---- Shift-JIS text -----------------------------------------------------------

// The walk from the start finds the true character boundaries; looking only at the
// bytes around the cut would take a trail byte in the lead range (the second byte
// of "ン", 0x83 0x93) for a lead byte.
void TruncateSjisString(char* text, int n)
{
    if (n < 1) return;
    const size_t limit = static_cast<size_t>(n);
    if (std::strlen(text) < limit) return;
    size_t pos = 0;
    bool loneLead = false;
    while (pos < limit) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (IsSjisLeadByte(c) && IsSjisTrailByte(static_cast<unsigned char>(text[pos + 1]))) {
            if (pos + 2 > limit) break;
            pos += 2;
            loneLead = false;
        } else {
            loneLead = IsSjisLeadByte(c);
            pos += 1;
        }
    }
    if (loneLead) --pos;
    text[pos] = '\0';
}

void TruncateSjisCString(CString& text, int n)
{
    if (n <= 0) return;
    std::string buffer = text.str();
    TruncateSjisString(buffer.data(), n);
    text = buffer.c_str();
}

std::string SjisCut(std::string_view text, int n)
{
    std::string s(text.substr(0, text.find('\0')));
    TruncateSjisString(s.data(), n);
    s.resize(std::strlen(s.c_str()));
    return s;
}

std::string TypedPointName(std::string_view text, int n)
{
    std::string kept;
    for (const char c : text.substr(0, text.find('\0')))
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) kept += c;
    return SjisCut(kept, n);
}

std::string ShortNameKeepingNumber(std::string_view name, int n)
{
    const std::string whole(name.substr(0, name.find('\0')));
    const size_t limit = static_cast<size_t>(n);
    if (whole.size() <= limit) return whole;
    // A trail byte is never an ASCII digit: the run found here is whole characters.
    size_t digits = 0;
    while (digits < whole.size() && std::isdigit(static_cast<unsigned char>(whole[whole.size() - 1 - digits])))
        ++digits;
    if (digits >= limit) return whole.substr(whole.size() - limit);
    const std::string head = SjisCut(std::string_view(whole).substr(0, whole.size() - digits),
                                      static_cast<int>(limit - digits));
    return head + whole.substr(whole.size() - digits);
}

void DropDoubleByteChars(char* text)
{
    char* out = text;
    for (const char* p = text; *p;) {
        if (IsSjisLeadByte(static_cast<unsigned char>(*p))) {
            p += IsSjisTrailByte(static_cast<unsigned char>(p[1])) ? 2 : 1;
            continue;
        }
        *out++ = *p++;
    }
    *out = 0;
}

char* NextMbcsToken(char* text, const char* delimiters)
{
    char* start;
    if (text) {
        start = text;
    } else {
        if (!g_TokenDelimiter) return nullptr;
        start = g_TokenDelimiter + 1;
    }
    const char delimiter = delimiters ? delimiters[0] : '\0';
    char* p = start;
    while (*p != '\0' && *p != delimiter) p += MbcsCharLen(p);
    if (*p != '\0') {
        *p = '\0';
        g_TokenDelimiter = p;
    } else {
        g_TokenDelimiter = nullptr;
    }
    return start;
}

// ---- Numbers --------------------------------------------------------------------

void InsertThousandsSeparators(char* text)
{
    const std::string out = WithThousandsSeparators(text);
    if (out.size() >= THOUSANDS_MAX_BYTES) return;
    std::memcpy(text, out.c_str(), out.size() + 1);
}

void FormatWithSeparators(CString& text)
{
    text = WithThousandsSeparators(text.str()).c_str();
}

bool BeginsLikeNumber(const char* begin, const char* end)
{
    while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
    if (begin == end) return false;
    const char c = *begin;
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.') return true;
    if (end - begin < 2) return false;
    // Full-width digits 0x824F..0x8258, plus 0x817B, minus 0x817C, point 0x8144.
    const auto lead = static_cast<unsigned char>(begin[0]), trail = static_cast<unsigned char>(begin[1]);
    return (lead == 0x82 && trail >= 0x4F && trail <= 0x58) ||
           (lead == 0x81 && (trail == 0x7B || trail == 0x7C || trail == 0x44));
}

int CountDecimals(const char* text)
{
    std::string s(text);
    while (!s.empty() && s.back() == '0') s.pop_back();
    while (!s.empty() && s.back() == '.') s.pop_back();
    const size_t point = s.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(s.size() - point - 1);
}

// v = |x| 10^d + 0.5 is cut digit by digit from its largest power p = 10^(i-1),
// i digits in all, never fewer than d + 1, so at least one digit stands before the
// point.
int FormatDecimalFast(char* out, int d, double x)
{
    d = std::clamp(d, 0, FORMAT_DECIMAL_MAX_D);
    double v = std::fabs(x) * POW10[d] + 0.5;
    if (!std::isfinite(v)) v = 0.5;
    const bool negative = x < 0.0 && v >= 1.0;
    if (v < EXACT_INTEGER_LIMIT) return FormatScaledInteger(out, d, static_cast<uint64_t>(v), negative);

    int i = d + 1;
    double p = POW10[d + 1];
    while (i < FORMAT_DECIMAL_MAX_DIGITS && p <= v) {
        ++i;
        p *= 10.0;
    }
    p /= 10.0;

    char* w = out;
    if (negative) *w++ = '-';
    for (int k = 0; k < i; ++k) {
        if (d > 0 && k == i - d) *w++ = '.';
        const double digit = std::clamp(std::floor(v / p), 0.0, 9.0);
        v -= digit * p;
        p /= 10.0;
        *w++ = static_cast<char>('0' + static_cast<int>(digit));
    }
    *w = '\0';
    return static_cast<int>(w - out);
}

// The exact product |x| 10^d is p + e (e by a fused multiply-add); its fraction
// over n = floor(p) is compared with one half as (p - n - 0.5) + e, whose sign the
// floating sum gets right, so the decision is the one exact decimal rounding
// makes. n / 10^d is then the double nearest to the decimal text, as strtod reads it.
double RoundAsPrinted(double x, int d)
{
    const double a = std::fabs(x);
    if (d < 0 || d > FORMAT_DECIMAL_MAX_D || !(a < EXACT_INTEGER_LIMIT / 2 / POW10[d])) {
        char text[400];
        std::snprintf(text, sizeof(text), "%.*f", d, x);
        return std::strtod(text, nullptr);   // not file data: the text printed just above
    }
    const double s = POW10[d];
    const double p = a * s;
    const double e = std::fma(a, s, -p);
    double n = std::floor(p);
    const double t = ((p - n) - 0.5) + e;
    if (t > 0.0 || (t == 0.0 && std::fmod(n, 2.0) != 0.0)) n += 1.0;
    return std::copysign(n / s, x);
}

double NoNegativeZero(double x, int d) { return RoundAsPrinted(x, d) == 0.0 ? 0.0 : x; }

std::string ExactDecimalText(double x, int d)
{
    char text[400];
    const int n = std::snprintf(text, sizeof(text), "%.*f", std::clamp(d, 0, 17), x);
    if (n <= 0 || n >= static_cast<int>(sizeof(text))) return {};
    double back = 0.0;
    if (!std::isfinite(x) || (ReadNumberField(text, text + n, &back) == NUMBER_OK && back == x))
        return std::string(text, static_cast<size_t>(n));
    const std::to_chars_result r = std::to_chars(text, text + sizeof(text) - 1, x, std::chars_format::fixed);
    return r.ec == std::errc{} ? std::string(text, r.ptr) : std::string(text, n);
}

std::string DecimalsThatHold(double x, int d, int upTo)
{
    return ExactDecimalText(RoundAsPrinted(NoNegativeZero(x, upTo), upTo), d);
}

std::string LevelText(double level) { return DecimalsThatHold(level, 3, 6); }

std::string ExactCoordinateLine(double x, double y, double z, int d)
{
    const auto text = [d](double v) { return ExactDecimalText(v == 0 ? 0.0 : v, d); };
    return text(x) + "," + text(y) + "," + text(z);
}

std::string ExactDecimalColumn(double x, int d, int width)
{
    std::string text = ExactDecimalText(x, d);
    if (static_cast<int>(text.size()) >= width) {
        char fitted[400];
        for (int k = 17; k >= d; --k) {
            const int n = std::snprintf(fitted, sizeof(fitted), "%.*f", k, x);
            if ((n > 0 && n < width) || k == d) {
                text.assign(fitted, static_cast<size_t>(std::max(n, 0)));
                break;
            }
        }
    }
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
    return text;
}

bool FixedColumn(double x, int width, int d, std::string* text, int most)
{
    *text = StringPrintf("%*.*f", width, d, NoNegativeZero(x, d));
    return TextFits(x, *text, most > 0 ? most : width);
}

bool AppendFixedColumn(std::string& out, double x, int width, int d)
{
    std::string text;
    const bool fits = FixedColumn(x, width, d, &text);
    out += text;
    return fits;
}

bool ExactFixedColumn(double x, int width, int d, std::string* text)
{
    *text = ExactDecimalColumn(x, d, width);
    return TextFits(x, *text, width);
}

double GradePercent(double rise, double run)
{
    return run >= GRADE_MIN_RUN ? 100.0 * rise / run : std::numeric_limits<double>::quiet_NaN();
}

CString GradeText(double rise, double run)
{
    CString text = "---";
    const double percent = GradePercent(rise, run);
    if (std::isfinite(percent)) text.Format("%.3f", NoNegativeZero(percent, 3));
    return text;
}
