#pragma once
// A palette display for the time of a test: the screen reports an 8-bit
// palette of the given entries (staticColors of them fixed system colours,
// half at each end) and is the true-colour display again afterwards.

#include "platform/gdi/Surface.h"

#include <vector>

class CTestPaletteDisplay {
public:
    CTestPaletteDisplay(const std::vector<PALETTEENTRY>& entries, int staticColors)
    {
        SetGdiSystemPalette(entries.data(), static_cast<int>(entries.size()), staticColors);
    }
    ~CTestPaletteDisplay() { SetGdiSystemPalette(nullptr, 0, 0); }
    CTestPaletteDisplay(const CTestPaletteDisplay&) = delete;
    CTestPaletteDisplay& operator=(const CTestPaletteDisplay&) = delete;
};
