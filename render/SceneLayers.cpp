// The scene layers that draw nothing yet.

#include "SceneLayers.h"

void DrapeImageOnTin(const uint8_t*, const stTextureDesc*, int) {}
