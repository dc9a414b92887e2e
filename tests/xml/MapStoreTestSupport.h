#pragma once
// What the map-import tests share: the background store's records, a style
// whose layers and colours tell the feature classes apart, and the drawing let
// go for a refused file given back.

#include "app/DataStore.h"
#include "app/UnsavedParts.h"
#include "dxf/DxfLayers.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/kernel/GlobalMemory.h"
#include "tests/support/ReaderMutations.h"
#include "tests/support/Utf8.h"
#include "xml/MapStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include <vector>

inline std::vector<stDxfVertex> StoredVectors()
{
    if (g_DxfVertexCount <= 0) return {};
    const auto* v = static_cast<const stDxfVertex*>(GlobalLock(g_DxfVertices));
    std::vector<stDxfVertex> out(v + 1, v + 1 + g_DxfVertexCount);
    GlobalUnlock(g_DxfVertices);
    return out;
}

// A map import into the background store as the mutation sweep sees it
// (tests/support/ReaderMutations.h): refused (imported false) naming path and a
// line with the store empty; read with one message naming path and a line (a
// file cut short, the records read kept); or read whole. The values: each
// record's kind, place, elevation, layer and colour.
inline reader_mutations::Loaded StoreReadForSweep(bool imported, const std::vector<std::string>& said,
                                                  const std::string& path)
{
    const bool named = said.size() == 1 && said[0].find(path) == 0;
    const int64_t line = named ? reader_mutations::LineNamedIn(said[0]) : 0;
    if (!imported) return reader_mutations::Refused(g_DxfVertexCount == 0 ? line : 0);
    reader_mutations::Loaded r;
    r.kind = said.empty() ? reader_mutations::Loaded::WHOLE
             : named      ? reader_mutations::Loaded::LINES_LEFT_OUT
                          : reader_mutations::Loaded::REFUSED;
    r.line = line;
    for (const stDxfVertex& v : StoredVectors())
        r.values.insert(r.values.end(), {static_cast<double>(v.kind), v.X, v.Y, v.Z, v.origX, v.origY,
                                         static_cast<double>(v.layer), static_cast<double>(v.colour)});
    return r;
}

// Class i on layer firstLayer + i with colour 1 + i.
inline stMapClassStyle ClassStyle(int32_t firstLayer, double textHeight)
{
    stMapClassStyle s;
    for (int i = 0; i < MAP_CLASS_COUNT; ++i) s.layer[i] = firstLayer + i, s.colour[i] = 1 + i;
    s.textHeight = textHeight;
    return s;
}

// A DEM file of nx x ny cells over the envelope south..north, west..east, its
// values row by row from the north-west, the start point after them.
inline std::string GsiDemText(int nx, int ny, const std::vector<std::string>& values, const char* start = "0 0",
                              double south = 35.66, double west = 139.75, double north = 35.6602, double east = 139.7503)
{
    char envelope[400];
    std::snprintf(envelope, sizeof envelope,
                  "<gml:lowerCorner>%.10g %.10g</gml:lowerCorner>\n<gml:upperCorner>%.10g %.10g</gml:upperCorner>\n"
                  "</gml:Envelope>\n</gml:boundedBy>\n<gml:gridDomain>\n<gml:Grid gml:id=\"DEM001-4\" dimension=\"2\">\n"
                  "<gml:limits>\n<gml:GridEnvelope>\n<gml:low>0 0</gml:low>\n<gml:high>%d %d</gml:high>\n",
                  south, west, north, east, nx - 1, ny - 1);
    std::string t = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dataset xmlns=\"http://fgd.gsi.go.jp/spec/2008/FGD_GMLSchema\">\n"
                    "<DEM gml:id=\"DEM001\">\n<mesh>53394611</mesh>\n<coverage gml:id=\"DEM001-3\">\n"
                    "<gml:boundedBy>\n<gml:Envelope srsName=\"fguuid:jgd2011.bl\">\n";
    t += envelope;
    t += "</gml:GridEnvelope>\n</gml:limits>\n</gml:Grid>\n</gml:gridDomain>\n<gml:rangeSet>\n<gml:DataBlock>\n"
         "<gml:tupleList>\n";
    const std::string kind = U8(u8"地表面") + ",";
    for (const std::string& v : values) t += kind + v + "\n";
    t += "</gml:tupleList>\n</gml:DataBlock>\n</gml:rangeSet>\n<gml:coverageFunction>\n<gml:GridFunction>\n"
         "<gml:sequenceRule order=\"+x-y\">Linear</gml:sequenceRule>\n<gml:startPoint>";
    return t + start + "</gml:startPoint>\n</gml:GridFunction>\n</gml:coverageFunction>\n</coverage>\n</DEM>\n</Dataset>\n";
}

// The rows of a numeric map: each row flagged '1' in flags (every row when flags
// is empty) as its number and its values in decimetres, from the north.
inline std::string NumericMapRows(int rows, int columns, const std::vector<int>& dm, const std::string& flags = "")
{
    std::string text;
    for (int r = 0; r < rows; ++r) {
        if (!flags.empty() && flags[size_t(r)] != '1') continue;
        char field[16];
        std::snprintf(field, sizeof field, "      %03d", r + 1);
        text += field;
        for (int c = 0; c < columns; ++c) {
            std::snprintf(field, sizeof field, "%5d", dm[size_t(r * columns + c)]);
            text += field;
        }
        text += "\r\n";
    }
    return text;
}

// The user lets the drawing held go for the first file of a batch (Yes to the
// question): a file that is then refused puts the drawing back record for
// record, with its layers and unsaved mark; a file read replaces it.
// import(text, fileIndex) reads text as a file; first is read whole.
inline void ExpectDrawingLetGoForARefusedFileBack(HeadlessUi& ui, const std::function<int(const std::string&, int32_t)>& import,
                                                  const std::string& first, const std::string& refused)
{
    ASSERT_EQ(import(first, 0), 0);
    ASSERT_EQ(import(first, 1), 0);
    MarkModified(DATA_PART_DRAWINGS);
    const std::vector<stDxfVertex> before = StoredVectors();
    ASSERT_FALSE(before.empty());
    const size_t layers = g_DxfLayers.size();
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_EQ(import(refused, 0), -1);
    EXPECT_EQ(ui.MessageBoxes().size(), 2u) << "the question, then why the file was refused";
    const std::vector<stDxfVertex> after = StoredVectors();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(stDxfVertex)), 0);
    EXPECT_EQ(g_DxfLayers.size(), layers);
    EXPECT_NE(ModifiedParts() & DATA_PART_DRAWINGS, 0u);
    ui.AnswerMessageBoxes({IDYES});
    EXPECT_EQ(import(first, 0), 0);
    EXPECT_EQ(g_DxfVertexCount, static_cast<int32_t>(before.size() / 2));
    MarkUnmodified(DATA_PARTS_ALL);
}
