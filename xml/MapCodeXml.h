#pragma once
// The digital mapping code table: six-digit classification codes of vector
// data (two digits each for layer, item and figure class) with their names, read
// from the table document (root "JPDigitalMapCodeXML": "layers" holding "layer"
// elements, each holding "data" items, each holding empty "section" figure
// classes; every element lists "code" before "name").

#include "xml/XmlBase.h"

#include <cstdint>
#include <string>
#include <vector>

// One entry: a layer (parentCode its own code), an item (parentCode its layer)
// or a figure class (parentCode its item).
struct MapCodeEntry {
    uint16_t parentCode = 0;
    int32_t code = 0;
    std::string name;                     // CP932
    std::vector<MapCodeEntry> children;   // a layer's items, an item's figure classes
};

constexpr int MAP_CODE_TABLE_RESOURCE = 407;          // resource type "TEXT"
constexpr char MAP_CODE_TABLE_FILE[] = "JPDigitalMapCode.xml";   // in the user's data folder

class CJPDigitalMapCodeXml : public xmlbase {
public:
    void OnBeginLoad() override;
    void OnStartElement() override;
    void OnEndElement() override;

    bool m_RootSeen = false;
    int32_t m_Layer = -1;
    int32_t m_Item = -1;
    std::vector<MapCodeEntry> m_Layers;   // in document order

private:
    MapCodeEntry Entry(int32_t parent);
};

// The table into reader: the user's own table file (MAP_CODE_TABLE_FILE in the
// per-user data folder) when there is one and it reads whole, else the table
// the program carries (resource 407). A table file that cannot be read is named
// in a message and the program's table is taken. False when neither could be read
// (the layer list is then empty).
bool LoadMapCodeTable(CJPDigitalMapCodeXml& reader);

// The layer whose code is code (the first such), its item (the first such) and
// that item's figure class; null when not found at that level or any above.
const MapCodeEntry* FindMapCodeLayer(const std::vector<MapCodeEntry>& layers, int32_t layer);
const MapCodeEntry* FindMapCodeItem(const std::vector<MapCodeEntry>& layers, int32_t layer, int32_t item);
const MapCodeEntry* FindMapCodeFigure(const std::vector<MapCodeEntry>& layers, int32_t layer, int32_t item,
                                      int32_t figure);
