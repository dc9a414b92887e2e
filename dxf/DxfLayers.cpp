// The layer list of the background drawing and the growth of its stores.

#include "dxf/DxfLayers.h"

#include "app/DataStore.h"
#include "app/Report.h"
#include "app/UnsavedParts.h"
#include "platform/base/WinConst.h"
#include "platform/kernel/GlobalMemory.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

// Keeps the layer list of the background drawing, makes room in the block and vertex arrays, and
// can set a whole drawing aside while another is read. FindOrAddDxfLayer turns a layer name into a
// number and colour, adding the layer when the name is new. EnsureDxfCapacity is to be called
// before records are appended. CHeldDrawing::LetGo copies the drawing and then empties the store
// through DiscardDxfStore, and PutBack restores that copy. All of them work on the same global
// counts, capacities and list.
std::vector<stDxfLayer> g_DxfLayers;

namespace {

// Returns a view into the caller's text, without its trailing CR and LF characters and cut so that
// a terminating zero still fits in stDxfLayer::name. Names that differ only beyond the cut count
// as the same layer.
std::string_view WithoutLineEnds(std::string_view name)
{
    while (!name.empty() && (name.back() == '\r' || name.back() == '\n')) name.remove_suffix(1);
    return name.substr(0, DXF_LAYER_NAME_BYTES - 1);
}

// Keeps the proposed number if no layer has it, otherwise takes the highest number plus one: with
// 0, 3 and 7 in use, a proposed 3 becomes 8. If the highest is already INT32_MAX, the first gap
// above the lowest number is used.
int32_t NewLayerNumber(int32_t proposed)
{
    const bool used = std::any_of(g_DxfLayers.begin(), g_DxfLayers.end(),
                                  [&](const stDxfLayer& l) { return l.number == proposed; });
    if (!used) return proposed;
    int32_t maxNumber = 0;
    int32_t minNumber = INT32_MAX;
    for (const stDxfLayer& l : g_DxfLayers) {
        maxNumber = std::max(maxNumber, l.number);
        minNumber = std::min(minNumber, l.number);
    }
    if (maxNumber < INT32_MAX) return maxNumber + 1;
    // Counted in 64 bits because the lowest number plus one may not fit in 32.
    for (int64_t n = int64_t(minNumber) + 1; n < INT32_MAX; ++n) {
        const bool taken = std::any_of(g_DxfLayers.begin(), g_DxfLayers.end(),
                                       [&](const stDxfLayer& l) { return l.number == n; });
        if (!taken) return int32_t(n);
    }
    return 0;
}

}  // namespace

// Returns 0 for a known name and 1 for an added one. A known layer overwrites both number and
// colour with its own values. A new one keeps the offered colour, but number may come back
// changed, so callers must use the value returned in it.
int FindOrAddDxfLayer(std::string_view rawName, int32_t& number, int32_t& colour)
{
    const std::string_view name = WithoutLineEnds(rawName);
    for (const stDxfLayer& l : g_DxfLayers) {
        if (std::string_view(l.name) == name) {
            number = l.number;
            colour = l.colour;
            return 0;
        }
    }
    // Zero-filled because the copy below brings no terminator with it.
    stDxfLayer layer{};
    std::memcpy(layer.name, name.data(), name.size());
    // The first layer takes number 0; it keeps the colour it was offered.
    layer.number = g_DxfLayers.empty() ? 0 : NewLayerNumber(number);
    layer.colour = colour;
    g_DxfLayers.push_back(layer);
    number = layer.number;
    return 1;
}

bool IsMapCodeName(const char* name)
{
    // The length is tested first, so the digit check never runs past the end of a short name.
    // "012345" passes, "12345" and "12345a" do not.
    return std::strlen(name) == 6 && std::all_of(name, name + 6, [](char c) { return c >= '0' && c <= '9'; });
}

bool HasMapCodeLayers()
{
    return std::any_of(g_DxfLayers.begin(), g_DxfLayers.end(),
                       [](const stDxfLayer& l) { return IsMapCodeName(l.name); });
}

void ClearDxfLayerList()
{
    g_DxfLayers.clear();
}

// Makes room for needed more records beyond the current count. Returns 1 when there is room, -1
// for a section that is neither blocks nor entities, and -2 when the array cannot grow, in which
// case section is also set to DXF_SECTION_NO_MEMORY.
int EnsureDxfCapacity(int32_t& section, int32_t needed)
{
    int32_t* count;
    int32_t* capacity;
    int (*resize)(int32_t);
    if (section == DXF_SECTION_BLOCKS) {
        count = &g_DxfBlockCount;
        capacity = &g_DxfBlockCapacity;
        resize = ResizeDxfBlockArray;
    } else if (section == DXF_SECTION_ENTITIES) {
        count = &g_DxfVertexCount;
        capacity = &g_DxfVertexCapacity;
        resize = ResizeDxfVertexArray;
    } else {
        return -1;
    }
    // Records are 1-based: index 0 is not used.
    const int64_t required = int64_t(*count) + needed + 1;
    // The capacity alone is not enough: the array must also have been allocated.
    if (*capacity >= required && (section == DXF_SECTION_BLOCKS ? g_DxfBlockMem : g_DxfVertices)) return 1;
    // Grows by half the capacity but at least 10000 records, so that resizing stays rare. With
    // 9990 records, 20 needed and a capacity of 10000, required is 10011 and the new capacity
    // 20011.
    const int64_t grown = required + std::max<int64_t>(10000, *capacity / 2);
    // The limit keeps the vertex array's size in bytes within 32 bits. The capacity is updated
    // only after the resize succeeded, so a failure leaves it unchanged.
    if (grown > INT32_MAX / DXF_VERTEX_BYTES || resize(int32_t(grown)) != 0) {
        section = DXF_SECTION_NO_MEMORY;
        return -2;
    }
    *capacity = int32_t(grown);
    return 1;
}

// Only the counts, the 3D flag and the layer list are reset. The arrays and their capacities stay
// for the next drawing to reuse.
void DiscardDxfStore()
{
    g_DxfVertexCount = 0;
    g_DxfBlockCount = 0;
    g_DxfElementCount = 0;
    g_DxfHas3D = 0;
    ClearDxfLayerList();
    // What was drawn into the store went with it: nothing of it is left to save.
    MarkUnmodified(DATA_PART_DRAWINGS);
}

// Empties the store only once records and layers are both copied. If the copy fails, the user is
// told that the file at path was not read, the current drawing stays untouched and false is
// returned.
bool CHeldDrawing::LetGo(const char* path)
{
    bool kept = false;
    if (const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices))) {
        try {
            m_records.assign(v + 1, v + 1 + g_DxfVertexCount);
            m_layers = g_DxfLayers;
            kept = true;
        } catch (const std::bad_alloc&) {
        }
        GlobalUnlock(g_DxfVertices);
    }
    if (!kept) {
        m_records.clear();
        m_layers.clear();
        ReportMessage((std::string(path) + "\nを読み込みませんでした。\n今の背景DXFデータを残しておくメモリが足りません。").c_str(),
                      MB_OK | MB_ICONERROR);
        return false;
    }
    // These must be taken before DiscardDxfStore, which zeroes the counts and clears the unsaved
    // mark.
    m_elements = g_DxfElementCount;
    m_has3D = g_DxfHas3D;
    m_unsaved = (ModifiedParts() & DATA_PART_DRAWINGS) != 0;
    m_letGo = true;
    DiscardDxfStore();
    return true;
}

// Does nothing unless LetGo succeeded. It overwrites whatever has been read since, both records
// and layers.
void CHeldDrawing::PutBack() const
{
    if (!m_letGo) return;
    // The store only grew since the drawing was let go.
    const auto count = static_cast<int32_t>(m_records.size());
    // The capacity must exceed the count because index 0 is unused: 500 records need 501 places.
    auto* v = g_DxfVertexCapacity > count ? static_cast<stDxfVertex*>(GlobalLock(g_DxfVertices)) : nullptr;
    if (!v) return;
    std::copy(m_records.begin(), m_records.end(), v + 1);
    GlobalUnlock(g_DxfVertices);
    g_DxfVertexCount = count;
    g_DxfElementCount = m_elements;
    g_DxfHas3D = m_has3D;
    g_DxfLayers = m_layers;
    // Discarding cleared the mark, so changes that were unsaved before must be marked again or
    // they would pass for saved.
    if (m_unsaved) MarkModified(DATA_PART_DRAWINGS);
}
