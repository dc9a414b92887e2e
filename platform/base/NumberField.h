#pragma once
// The one reader of numbers in text that comes from outside the program: files,
// pasted text, settings and the environment. A field is a number only when the
// whole field is one number, finite and within the range the field holds.
// Nothing of a field is ever taken as a prefix ("12abc" is no 12), and an empty
// field is told apart from a bad one, so that each reader can say what an empty
// field means. The document readers reach it through app/DocFileFormats.h.

#include <cstdint>

// Why a field gave no number.
enum eNumberFault : uint8_t {
    NUMBER_OK = 0,
    NUMBER_EMPTY,          // nothing but blanks and tabs (or no field at all)
    NUMBER_NOT_NUMBER,     // anything but one whole number: "12abc", "12,5", "3O0", full-width digits
    NUMBER_NOT_FINITE,     // "nan", "inf", or beyond the range of a double ("1e400")
    NUMBER_OUT_OF_RANGE,   // a number outside what the field holds
    NUMBER_FAULT_COUNT
};

// What a field may hold. Always allowed: blanks and tabs around the number, a
// '-', decimal digits with at most one '.'. The rest is the format's own rule.
struct stNumberRule {
    bool plus = true;          // a leading '+'
    bool barePoint = true;     // ".5" and "5." (no digit on one side of the '.')
    bool exponent = true;      // "1.5E+02", "-3e-2"
    double low = -1.7976931348623157e308;   // closed range of the field
    double high = 1.7976931348623157e308;
};

// [text, end) as one number under rule; *value is set only when NUMBER_OK.
// A number too small for a double reads as 0.
eNumberFault ReadNumberField(const char* text, const char* end, double* value,
                             const stNumberRule& rule = stNumberRule{});
// [text, end) as one whole integer (blanks and tabs around it, a sign, digits)
// within low..high; *value is set only when NUMBER_OK.
eNumberFault ReadIntegerField(const char* text, const char* end, int64_t low, int64_t high, int64_t* value);
// The same into a 32-bit field.
eNumberFault ReadIntegerField(const char* text, const char* end, int32_t low, int32_t high, int32_t* value);
// [text, end) as one whole hexadecimal number: blanks and tabs around one to
// maxDigits (at most 16) digits 0-9, A-F, a-f, without sign or "0x"; *value is
// set only when NUMBER_OK (NUMBER_OUT_OF_RANGE for more digits).
eNumberFault ReadHexField(const char* text, const char* end, int maxDigits, uint64_t* value);
// A short reason for a message, in the program's own language.
const char* NumberFaultText(eNumberFault fault);
