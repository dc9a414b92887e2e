// The one number reader: a field is read whole or gives its fault.

#include "NumberField.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// [*b, *e) without blanks and tabs at either end.
void TrimBlanks(const char** b, const char** e)
{
    while (*b < *e && IsBlank(**b)) ++*b;
    while (*e > *b && IsBlank((*e)[-1])) --*e;
}

bool IsLetterCaseless(const char* b, const char* e, const char* word)
{
    for (; b < e && *word; ++b, ++word)
        if ((*b | 0x20) != *word) return false;
    return b == e && !*word;
}

// "nan", "inf" and "infinity" with a sign: told apart from other text, so that
// the message says what is wrong.
bool IsNonFiniteWord(const char* b, const char* e)
{
    if (b < e && (*b == '-' || *b == '+')) ++b;
    return IsLetterCaseless(b, e, "nan") || IsLetterCaseless(b, e, "inf") || IsLetterCaseless(b, e, "infinity");
}

// The power of ten of the first digit other than 0 of a checked number
// [b, e) with its exponent ("120e3": 5, "0.05": -2); 0 when all digits are 0.
// The exponent is held to a bound far past a double's range.
int64_t DecimalMagnitude(const char* b, const char* e)
{
    constexpr int64_t EXPONENT_BOUND = 1000000;
    if (b < e && (*b == '-' || *b == '+')) ++b;
    int64_t magnitude = 0;
    bool found = false, afterPoint = false;
    const char* p = b;
    for (; p < e && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        if (!found && *p != '0') {
            found = true;
            magnitude = afterPoint ? magnitude - 1 : 0;
        } else if (!found && afterPoint) {
            --magnitude;
        } else if (found && !afterPoint) {
            ++magnitude;
        }
    }
    if (!found) return 0;
    if (p < e) {
        ++p;
        const bool negative = p < e && *p == '-';
        if (p < e && (*p == '-' || *p == '+')) ++p;
        int64_t exponent = 0;
        for (; p < e; ++p) exponent = std::min(exponent * 10 + (*p - '0'), EXPONENT_BOUND);
        magnitude += negative ? -exponent : exponent;
    }
    return magnitude;
}

} // namespace

eNumberFault ReadNumberField(const char* text, const char* end, double* value, const stNumberRule& rule)
{
    const char* b = text;
    const char* e = end;
    TrimBlanks(&b, &e);
    if (b == e) return NUMBER_EMPTY;
    const char* p = b;
    if (*p == '-' || (*p == '+' && rule.plus)) ++p;
    const char* number = *b == '+' ? b + 1 : b;   // the text the conversion reads
    const char* intFrom = p;
    while (p < e && IsDigit(*p)) ++p;
    const bool intDigits = p > intFrom;
    bool fracDigits = false, point = false;
    if (p < e && *p == '.') {
        point = true;
        const char* fracFrom = ++p;
        while (p < e && IsDigit(*p)) ++p;
        fracDigits = p > fracFrom;
    }
    bool shape = intDigits || fracDigits;
    if (point && !rule.barePoint && !(intDigits && fracDigits)) shape = false;
    if (shape && p < e && (*p == 'e' || *p == 'E') && rule.exponent) {
        ++p;
        if (p < e && (*p == '-' || *p == '+')) ++p;
        const char* expFrom = p;
        while (p < e && IsDigit(*p)) ++p;
        if (p == expFrom) shape = false;
    }
    if (!shape || p != e) return IsNonFiniteWord(b, e) ? NUMBER_NOT_FINITE : NUMBER_NOT_NUMBER;
    // The checked text is converted once, rounded to nearest, locale-free.
    double v = 0;
    const auto r = std::from_chars(number, e, v);
    if (r.ec == std::errc::result_out_of_range) {
        // Beyond a double, or too small for one (read as 0): the power of ten
        // of the first digit that is not 0, with the exponent, tells which.
        if (DecimalMagnitude(number, e) > 0) return NUMBER_NOT_FINITE;
        v = *number == '-' ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != e) {
        return NUMBER_NOT_NUMBER;
    }
    if (!std::isfinite(v)) return NUMBER_NOT_FINITE;
    if (v < rule.low || v > rule.high) return NUMBER_OUT_OF_RANGE;
    *value = v;
    return NUMBER_OK;
}

eNumberFault ReadIntegerField(const char* text, const char* end, int64_t low, int64_t high, int64_t* value)
{
    const char* b = text;
    const char* e = end;
    TrimBlanks(&b, &e);
    if (b == e) return NUMBER_EMPTY;
    const char* p = b;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    if (p == e) return NUMBER_NOT_NUMBER;
    uint64_t magnitude = 0;
    bool huge = false;
    constexpr uint64_t LIMIT = uint64_t{1} << 63;
    for (; p < e; ++p) {
        if (!IsDigit(*p)) return IsNonFiniteWord(b, e) ? NUMBER_NOT_FINITE : NUMBER_NOT_NUMBER;
        if (magnitude > (LIMIT - 9) / 10) huge = true;
        else magnitude = magnitude * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (huge || magnitude > LIMIT || (!negative && magnitude == LIMIT)) return NUMBER_OUT_OF_RANGE;
    const int64_t v = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    if (v < low || v > high) return NUMBER_OUT_OF_RANGE;
    *value = v;
    return NUMBER_OK;
}

eNumberFault ReadIntegerField(const char* text, const char* end, int32_t low, int32_t high, int32_t* value)
{
    int64_t v = 0;
    const eNumberFault f = ReadIntegerField(text, end, int64_t{low}, int64_t{high}, &v);
    if (f == NUMBER_OK) *value = static_cast<int32_t>(v);
    return f;
}

eNumberFault ReadHexField(const char* text, const char* end, int maxDigits, uint64_t* value)
{
    constexpr int MAX_HEX_DIGITS = 16;   // what 64 bits hold
    const char* b = text;
    const char* e = end;
    TrimBlanks(&b, &e);
    if (b == e) return NUMBER_EMPTY;
    uint64_t v = 0;
    for (const char* p = b; p < e; ++p) {
        const char c = *p;
        int digit;
        if (IsDigit(c)) digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return NUMBER_NOT_NUMBER;
        v = v * 16 + static_cast<uint64_t>(digit);   // wraps only past 16 digits, refused below
    }
    if (e - b > maxDigits || e - b > MAX_HEX_DIGITS) return NUMBER_OUT_OF_RANGE;
    *value = v;
    return NUMBER_OK;
}

const char* NumberFaultText(eNumberFault fault)
{
    switch (fault) {
    case NUMBER_OK: return "";
    case NUMBER_EMPTY: return "値がありません";
    case NUMBER_NOT_NUMBER: return "数値になっていません";
    case NUMBER_NOT_FINITE: return "有限の数値ではありません";
    case NUMBER_OUT_OF_RANGE: return "範囲外の数値です";
    case NUMBER_FAULT_COUNT: break;
    }
    return "数値になっていません";
}

