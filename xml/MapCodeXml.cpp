// The digital mapping code table: reader and look-ups.

#include "xml/MapCodeXml.h"

#include "app/FileHelpers.h"
#include "platform/fs/Path.h"
#include "platform/res/Resources.h"

#include <cstdio>
#include <cstring>

namespace {

// Reads the code table from XML events into a tree of layers, items and figure classes, and finds
// entries in it by code. The start and end handlers share m_Layer and m_Item, the codes of the
// elements now open, to decide where a new entry hangs. LoadMapCodeTable drives the reader, first
// on the user's file and then on the built-in resource. The look-ups return pointers into the
// tree, which hold only while its vectors are unchanged.
constexpr char ROOT[] = "JPDigitalMapCodeXML";

const MapCodeEntry* FindCode(const std::vector<MapCodeEntry>& list, int32_t code)
{
    for (const MapCodeEntry& e : list)
        if (e.code == code) return &e;
    return nullptr;
}

constexpr int32_t CODE_MAX = 99;   // two digits

} // namespace

// ---- Reader ----------------------------------------------------------------------------------

void CJPDigitalMapCodeXml::OnBeginLoad()
{
    // m_Layers is not emptied here, so a second load into the same reader would add to the first
    // unless the caller clears it.
    m_Layer = 0;
    m_Item = 0;
    m_RootSeen = false;
}

// The code from the first attribute (a whole number of 0 to 99, else the
// table is refused), the name from the second, by position.
MapCodeEntry CJPDigitalMapCodeXml::Entry(int32_t parent)
{
    MapCodeEntry e;
    e.parentCode = static_cast<uint16_t>(parent);
    const std::string& code = attributes[0].value;
    // The code is checked before the entry is stored, and the limit of 99 keeps it within the two
    // digits a list row shows.
    RefuseNumber(ReadIntegerField(code.data(), code.data() + code.size(), 0, CODE_MAX, &e.code));
    e.name = attributes[1].value;
    return e;
}

void CJPDigitalMapCodeXml::OnStartElement()
{
    if (!m_RootSeen) m_RootSeen = localName == ROOT;
    // Entry reads attributes 0 and 1 unchecked, so elements with fewer are dropped here. Elements
    // before the root are ignored as well.
    if (!m_RootSeen || attributes.size() < 2) return;
    if (localName == "layer") {
        MapCodeEntry e = Entry(0);
        // A layer carries its own code as parent, so the search for an item's layer can compare
        // parentCode alone.
        e.parentCode = static_cast<uint16_t>(e.code);
        m_Layer = e.code;
        m_Layers.push_back(std::move(e));
    } else if (localName == "data") {
        MapCodeEntry e = Entry(m_Layer);
        m_Item = e.code;
        // Searched from the back, so that when a layer code occurs twice the item joins the later
        // one, which is the one being read.
        for (auto it = m_Layers.rbegin(); it != m_Layers.rend(); ++it) {
            if (it->parentCode == e.parentCode) {
                it->children.push_back(std::move(e));
                return;
            }
        }
        // With no matching layer the item itself is placed at the top level instead of being lost.
        m_Layers.push_back(std::move(e));
    }
}

void CJPDigitalMapCodeXml::OnEndElement()
{
    if (!m_RootSeen) return;
    if (endName == "layer") {
        // -1 marks that no layer is open; as a 16-bit parent code it becomes 65535, which no layer
        // code up to 99 equals.
        m_Layer = -1;
    } else if (endName == "data") {
        m_Item = -1;
    } else if (endName == "section" && attributes.size() >= 2 && m_Item >= 0) {
        // An empty element: its attributes are still those of its start.
        const uint16_t layer = static_cast<uint16_t>(m_Layer);
        for (auto it = m_Layers.rbegin(); it != m_Layers.rend(); ++it) {
            // Among layers of the same code, those without items cannot hold the open item and are
            // passed over.
            if (it->parentCode != layer || it->children.empty()) continue;
            for (auto item = it->children.rbegin(); item != it->children.rend(); ++item) {
                if (item->code == m_Item) {
                    item->children.push_back(Entry(m_Item));
                    return;
                }
            }
            return;
        }
    }
}

// ---- Loading ---------------------------------------------------------------------------------

bool LoadMapCodeTable(CJPDigitalMapCodeXml& reader)
{
    char folder[MAX_PATH];
    if (GetUserDataFolder(folder) > 0) {
        char path[MAX_PATH * 2];
        std::snprintf(path, sizeof path, "%s/%s", folder, MAP_CODE_TABLE_FILE);
        if (PathFileExists(path)) {
            // A file read only in part keeps nothing: the program's table stands in.
            if (reader.LoadFile(path) && !reader.m_Layers.empty()) return true;
            // Drops whatever was read before the failure, since the resource would otherwise be
            // appended to it.
            reader.m_Layers.clear();
        }
    }
    const void* data = nullptr;
    size_t size = 0;
    if (!FindBlob("TEXT", MAP_CODE_TABLE_RESOURCE, &data, &size)) return false;
    if (reader.LoadBuffer(static_cast<const char*>(data), size)) return true;
    reader.m_Layers.clear();
    return false;
}

// ---- Look-ups --------------------------------------------------------------------------------

const MapCodeEntry* FindMapCodeLayer(const std::vector<MapCodeEntry>& layers, int32_t layer)
{
    return FindCode(layers, layer);
}

const MapCodeEntry* FindMapCodeItem(const std::vector<MapCodeEntry>& layers, int32_t layer, int32_t item)
{
    // Only the first layer of that code is searched; an item standing under a second layer of the
    // same code gives null.
    const MapCodeEntry* l = FindCode(layers, layer);
    return l ? FindCode(l->children, item) : nullptr;
}

const MapCodeEntry* FindMapCodeFigure(const std::vector<MapCodeEntry>& layers, int32_t layer, int32_t item,
                                      int32_t figure)
{
    const MapCodeEntry* i = FindMapCodeItem(layers, layer, item);
    return i ? FindCode(i->children, figure) : nullptr;
}
