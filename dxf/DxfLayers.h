#pragma once
// The layer list of the background drawing and the growth of its two record
// stores (vertex store and block store, app/DataStore.h).

#include "dxf/DxfStore.h"

#include <cstdint>
#include <string_view>
#include <vector>

extern std::vector<stDxfLayer> g_DxfLayers;

// Looks a layer up by name (trailing CR and LF ignored, bytes compared exactly)
// and adds it when absent. number: in, the number proposed for a new layer; out,
// the layer's number. colour: in, the colour of a new layer; out, the layer's
// colour when found. Returns 0 when found, 1 when added.
int FindOrAddDxfLayer(std::string_view name, int32_t& number, int32_t& colour);
// A layer name of exactly six decimal digits (a digital-map classification code).
bool IsMapCodeName(const char* name);
// Some layer has such a name.
bool HasMapCodeLayers();
void ClearDxfLayerList();

constexpr int32_t DXF_SECTION_BLOCKS = 1;
constexpr int32_t DXF_SECTION_ENTITIES = 2;
constexpr int32_t DXF_SECTION_NO_MEMORY = 3;

// Makes room for `needed` further records in the block store (section 1) or the
// vertex store (section 2). Grows by the larger of 10,000 records and half the
// capacity. Returns 1 with room, -1 for another section, -2 when the memory could
// not be had: the store then keeps its records and capacity and section becomes 3.
int EnsureDxfCapacity(int32_t& section, int32_t needed);

// Empties both stores and the layer list (the memory blocks stay); the drawing
// part of the document holds nothing unsaved any more.
void DiscardDxfStore();

// The drawing held, let go for a file to be read: kept aside until the file is
// read, so that a file refused puts it back as it was (its records, layers and
// elevations, and its unsaved mark).
class CHeldDrawing {
public:
    // Keeps a copy of the drawing and empties the store (DiscardDxfStore).
    // False, after a message naming path, when there is no memory for the
    // copy: the store is left as it was and the file is not to be read.
    bool LetGo(const char* path);
    // After a read of the file let go for left the store empty (refused): the
    // drawing back in it. Nothing when none was let go.
    void PutBack() const;

private:
    bool m_letGo = false;
    std::vector<stDxfVertex> m_records;   // 1 .. count of the store
    std::vector<stDxfLayer> m_layers;
    int32_t m_elements = 0;
    int32_t m_has3D = 0;
    bool m_unsaved = false;
};
