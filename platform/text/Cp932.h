#pragma once
// Conversion between the CP932 bytes the application keeps and the UTF-8 and
// UTF-16 text of the system around it (file names, widgets, XML, clipboard).
// Always through iconv's "CP932", which knows the vendor characters (①, ～, 髙)
// that plain Shift_JIS rejects. Several Unicode characters map one way onto one
// CP932 code (〜 U+301C and ～ U+FF5E both become 81 60); back they come as the
// CP932 table's own choice.

#include <string>
#include <string_view>

// A byte sequence that cannot be converted becomes '?' (CP932 side) or U+FFFD
// (Unicode side); *ok, when given, tells whether everything converted.
std::string Cp932ToUtf8(std::string_view cp932, bool* ok = nullptr);
std::string Utf8ToCp932(std::string_view utf8, bool* ok = nullptr);
std::u16string Cp932ToUtf16(std::string_view cp932, bool* ok = nullptr);
std::string Utf16ToCp932(std::u16string_view utf16, bool* ok = nullptr);
