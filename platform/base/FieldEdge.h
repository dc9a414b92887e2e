#pragma once
// The edge of a fixed-column number field: a number that ran on past the
// field's last column into one that no field holds, so that the field holds
// only its first digits (1262 read as 126).

// A digit, sign or point: a byte of a number.
inline bool IsNumberByte(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }
// Whether the byte at fieldEnd (before lineEnd), right after a field that no
// field follows, shows that the field's number ran on past it.
inline bool NumberRunsOn(const char* fieldEnd, const char* lineEnd) { return fieldEnd < lineEnd && IsNumberByte(*fieldEnd); }
