#pragma once
// Mode 55: the crossing points of the two TIN surfaces (ground and a merged
// bridge or tunnel) inside a dragged rectangle, saved as random points after
// the choices of CCrossSave: appended to the data or written to a ".RND" file.
// The mode owns g_TinCrossBuffer: allocated at each button-up, freed before it
// returns. It ends itself after every rectangle, except when the rectangle held
// too many points or the buffer could not be had.

#include "modes/PressMode.h"

#include <cstdint>

struct stRndPoint;

constexpr size_t TIN_CROSS_NAME_CHARS = 10;   // name columns of the written file; names padded to this

class CEModeTriCross : public CERectPressModeBase {
public:
    CEModeTriCross();
    ~CEModeTriCross() override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void Activate() override;
    void OnEnd() override;
};

// The name of the generated points: name cut to the point file's RND_NAME_CHARS
// bytes, never splitting a double-byte character, then padded with spaces to
// TIN_CROSS_NAME_CHARS bytes (the name columns of the written file); out holds
// TIN_CROSS_NAME_CHARS + 1 bytes. The points appended to the data take it
// without the padding.
void TinCrossPointName(const char* name, char* out);

// The file name offered for the points: the data file's name without its folder
// and extension, with ".RND"; "" when the data file has no name.
CString TinCrossFileName(const char* dataPath);

// Appends the n points of the buffer to the data with the name and first flag;
// false (nothing added) when the point array cannot grow.
bool AppendTinCrossPoints(const stRndPoint* buffer, int32_t n, const char* name, int16_t flag1);

// Writes the n points to a random-point text file (five header lines, one line a
// point, FormatRndTextLine's); false when the file cannot be written or a number
// is wider than its columns, and then a file of that name stays as it was.
bool WriteTinCrossPoints(const char* path, const stRndPoint* buffer, int32_t n, const char* name, int16_t flag1);
