#pragma once
// u8"..." literals stay UTF-8 whatever the execution charset; these turn them
// into plain strings for comparisons with converted text.

#include <string>

inline std::string U8(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }
