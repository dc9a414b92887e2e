#pragma once
// What the map-import tests share: the background store's records and a style
// whose layers and colours tell the feature classes apart.

#include "app/DataStore.h"
#include "platform/kernel/GlobalMemory.h"
#include "xml/MapStore.h"

#include <vector>

inline std::vector<stDxfVertex> StoredVectors()
{
    if (g_DxfVertexCount <= 0) return {};
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    std::vector<stDxfVertex> out(v + 1, v + 1 + g_DxfVertexCount);
    GlobalUnlock(g_DxfVertices);
    return out;
}

// Class i on layer firstLayer + i with colour 1 + i.
inline stMapClassStyle ClassStyle(int32_t firstLayer, double textHeight)
{
    stMapClassStyle s;
    for (int i = 0; i < MAP_CLASS_COUNT; ++i) s.layer[i] = firstLayer + i, s.colour[i] = 1 + i;
    s.textHeight = textHeight;
    return s;
}
