#pragma once
// Which TIN line draws each triangle: one owner byte per line, non-zero when the
// line owns the triangle on its right (start, end, right apex), every triangle
// owned by exactly one line. The flags are kept while the TIN stays the same, so
// a frame of an unchanged TIN only copies them.

#include <cstdint>

// Fills owners[0 .. g_TriLineCount] (entry 0 is 0) for the document's TIN. False
// when the work memory cannot be had (nothing written).
bool FillTinOwnerBytes(uint8_t* owners);
// Forgets the kept flags.
void ForgetTinOwnerBytes();
