#pragma once
// Drawing the background image slots: DrawBackgroundImages and
// DrawBackgroundImage3D are declared with the other scene layers.

#include <cstdint>

struct stBackImage;

// 0 when the placed image cannot touch the plan view of g_ViewProj; else the
// sampling level 1, 4 or 8 from the screen pixels per image pixel.
int32_t GetImageDrawLevel(const stBackImage& rec);
