// Numeric maps: the reader, the node placement, the grid TIN and outline, the
// store of a grid as the program's data and the writer's file.

#include "xml/NumericMapGrid.h"

#include "app/DocFileFormats.h"
#include "app/Geodesy.h"
#include "app/PlaneGeometry.h"
#include "exchange/TextLineSource.h"
#include "platform/base/FieldEdge.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "tin/TinCrossings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

constexpr size_t HEADER_FLAGS_AT = 225;         // the row flags, one byte per row from the north
constexpr size_t ROW_NUMBER_AT = 6, ROW_NUMBER_BYTES = 3;   // the row's number (1 from the north), "%03d"
constexpr size_t DATA_FIELDS_AT = 9;
constexpr size_t DATA_FIELD_BYTES = 5;
constexpr int32_t POINT_ROOM = 100;             // records kept free beyond the grid

// A field of a fixed-column line read whole (blanks around the number); a
// field the line does not reach is empty.
eNumberFault Field(const std::string& line, size_t at, size_t width, int32_t low, int32_t high, int32_t* value)
{
    const size_t from = std::min(at, line.size()), to = std::min(at + width, line.size());
    return ReadIntegerField(line.data() + from, line.data() + to, low, high, value);
}

// Degrees of the seven columns ddd mm ss from at. Minutes and seconds of 60 or
// more are out of range (they would pass for a corner of the next minute or degree).
eNumberFault Angle(const std::string& line, size_t at, double* degrees)
{
    int32_t d = 0, m = 0, s = 0;
    eNumberFault f = Field(line, at, 3, 0, 999, &d);
    if (f == NUMBER_OK) f = Field(line, at + 3, 2, 0, DMS_PART_LIMIT - 1, &m);
    if (f == NUMBER_OK) f = Field(line, at + 5, 2, 0, DMS_PART_LIMIT - 1, &s);
    *degrees = d + m / 60.0 + s / 3600.0;
    return f;
}

// The message of a field that is no number of its kind, at the 1-based line.
std::string FieldMessage(const char* path, int64_t line, eNumberFault fault)
{
    return NumericMapMessage(path, ("は壊れているため読み込みませんでした。\n" + std::to_string(line) + " 行目: " +
                                    NumberFaultText(fault)).c_str());
}

} // namespace

std::string NumericMapMessage(const char* path, const char* what)
{
    return std::string(path) + "\n" + what;
}

// ---- Reading -----------------------------------------------------------------------------------

std::string ReadNumericMapFile(const char* path, stNumericMap* map)
{
    CTextLineSource src(path);
    if (!src.Opened()) return NumericMapMessage(path, "を開けません。");
    // A UTF-8 file (one with the mark an editor may save before the header) is
    // read without the mark, which would move every column of the header.
    src.ConvertIfUtf8();
    char* text;
    size_t length;
    if (!src.Next(&text, &length)) return NumericMapMessage(path, src.Failed() ? "を読み込めません。" : "は空です。");
    const std::string header(text, length);
    constexpr size_t SHEET_END = 57;
    if (header.size() < SHEET_END) return NumericMapMessage(path, "は数値地図のヘッダーが短すぎます。");
    eNumberFault f = Field(header, 19, 4, 0, 9999, &map->datum);
    if (f == NUMBER_OK) f = Field(header, 23, 3, 0, 999, &map->columns);
    if (f == NUMBER_OK) f = Field(header, 26, 3, 0, 999, &map->rows);
    for (const auto& [at, to] : {std::pair{29, &map->southLat}, std::pair{36, &map->westLon},
                                 std::pair{43, &map->northLat}, std::pair{50, &map->eastLon}})
        if (f == NUMBER_OK) f = Angle(header, size_t(at), to);
    if (f != NUMBER_OK) return FieldMessage(path, 1, f);
    const int32_t C = map->columns, R = map->rows;
    if (C < NUMERIC_MAP_MIN_SIDE || R < NUMERIC_MAP_MIN_SIDE || C > NUMERIC_MAP_MAX_SIDE || R > NUMERIC_MAP_MAX_SIDE) {
        char what[200];
        std::snprintf(what, sizeof what, "の格子 (%d 列 x %d 行) は読めません。2 x 2 以上 %d x %d 以下が必要です。", C, R,
                      NUMERIC_MAP_MAX_SIDE, NUMERIC_MAP_MAX_SIDE);
        return NumericMapMessage(path, what);
    }
    if (header.size() < HEADER_FLAGS_AT + size_t(R)) return NumericMapMessage(path, "は数値地図のヘッダーが短すぎます。");
    if (!(map->northLat > map->southLat && map->eastLon > map->westLon))
        return NumericMapMessage(path, "の図郭 (南西と北東の緯度経度) が正しくありません。");

    map->z.assign(size_t(R) * size_t(C), 0.0);
    map->noData.assign(size_t(R) * size_t(C), 0);
    map->zeroNodes = 0;
    for (int32_t r = 0; r < R; ++r) {
        double* row = map->z.data() + size_t(r) * C;
        uint8_t* rowNoData = map->noData.data() + size_t(r) * C;
        if (header[HEADER_FLAGS_AT + r] != '1') {
            std::fill(rowNoData, rowNoData + C, uint8_t(1));
            map->zeroNodes += C;
            continue;
        }
        if (!src.Next(&text, &length)) {
            if (src.Failed()) return NumericMapMessage(path, "を読み込めません。");
            char what[200];
            std::snprintf(what, sizeof what, "は %d 行目のデータの前で終わっています。", r + 1);
            return NumericMapMessage(path, what);
        }
        // Every field of a row is a whole number of decimetres (-9999: no data);
        // a line shorter than its row or a field of other text is refused.
        const std::string line(text, length);
        // The row's number ends the first columns: a line of another row (one
        // missing before it, doubled or out of order) would shift every later row.
        int32_t number = 0;
        const eNumberFault rowFault = Field(line, ROW_NUMBER_AT, ROW_NUMBER_BYTES, 0, 999, &number);
        if (rowFault != NUMBER_OK) return FieldMessage(path, src.LineNumber(), rowFault);
        if (number != r + 1)
            return NumericMapMessage(path, ("は壊れているため読み込みませんでした。\n" + std::to_string(src.LineNumber()) +
                                            " 行目: " + std::to_string(r + 1) + " 行目の格子のデータのはずが、行番号が " +
                                            std::to_string(number) + " です（行が欠けているか順が違います）。")
                                               .c_str());
        for (int32_t c = 0; c < C; ++c) {
            int32_t dm = 0;
            const eNumberFault fault =
                Field(line, DATA_FIELDS_AT + size_t(c) * DATA_FIELD_BYTES, DATA_FIELD_BYTES, -9999, 99999, &dm);
            if (fault != NUMBER_OK) return FieldMessage(path, src.LineNumber(), fault);
            if (dm == NUMERIC_MAP_NO_DATA) {
                rowNoData[c] = 1;
                ++map->zeroNodes;
                continue;
            }
            row[c] = dm / 10.0;
        }
        // A number in the column after the last field ran on past it: the
        // field would hold only its first digits (1262 read as 126).
        const size_t past = DATA_FIELDS_AT + size_t(C) * DATA_FIELD_BYTES;
        if (NumberRunsOn(line.data() + std::min(past, line.size()), line.data() + line.size()))
            return FieldMessage(path, src.LineNumber(), NUMBER_NOT_NUMBER);
    }
    // A line after the rows the header's flags announce holds a row they do not:
    // its values would be dropped while the notice told of nodes without data. A
    // blank line or one of control characters (an end-of-file mark) may follow.
    while (src.Next(&text, &length)) {
        const bool control = std::all_of(text, text + length, [](char ch) { return static_cast<unsigned char>(ch) < 0x20; });
        if (IsBlankLine(text, length) || control) continue;
        return NumericMapMessage(path, ("は壊れているため読み込みませんでした。\n" + std::to_string(src.LineNumber()) +
                                        " 行目: ヘッダーの行の印が示す行より多くの行があります。").c_str());
    }
    if (src.Failed()) return NumericMapMessage(path, "を読み込めません。");
    return {};
}

// ---- Placing the nodes -------------------------------------------------------------------------

double NumericMapCellSize(const char* path)
{
    char ext[_MAX_EXT] = {};
    _splitpath(path, nullptr, nullptr, nullptr, ext);
    const char first = char(std::toupper(static_cast<unsigned char>(ext[0] == '.' ? ext[1] : ext[0])));
    return first == 'M' ? 50.0 : first == 'S' ? 250.0 : 1000.0;
}

void PlaceLocalGrid(const stNumericMap& map, double cell, stGridPlace* place)
{
    const int32_t R = map.rows, C = map.columns;
    place->X.resize(size_t(R) * C);
    place->Y.resize(size_t(R) * C);
    for (int32_t r = 0; r < R; ++r)
        for (int32_t c = 0; c < C; ++c) {
            place->X[size_t(r) * C + c] = (R - 1 - r) * cell;
            place->Y[size_t(r) * C + c] = c * cell;
        }
}

void PlaceZoneGrid(const stNumericMap& map, int32_t zone, int32_t sourceDatum, bool convert, stGridPlace* place)
{
    const int32_t R = map.rows, C = map.columns;
    place->X.resize(size_t(R) * C);
    place->Y.resize(size_t(R) * C);
    stEllipsoid source, target;
    InitEllipsoidByKey(&source, DatumEllipsoidKey(sourceDatum));
    InitEllipsoidByKey(&target, DatumEllipsoidKey(convert ? (sourceDatum == 1 ? 0 : 1) : sourceDatum));
    stHelmertParams params = HELMERT_WORLD_TO_TOKYO;
    if (sourceDatum != 1) InvertHelmertParams(HELMERT_WORLD_TO_TOKYO, &params);
    const double dLat = (map.northLat - map.southLat) / R, dLon = (map.eastLon - map.westLon) / C;
    const double originLat = g_ZoneOrigins.latitude[zone], originLon = g_ZoneOrigins.longitude[zone];
#pragma omp parallel for schedule(static)
    for (int32_t r = 0; r < R; ++r)
        for (int32_t c = 0; c < C; ++c) {
            double lat = map.northLat - (r + 0.5) * dLat, lon = map.westLon + (c + 0.5) * dLon;
            if (convert) TransformDatumHelmert(params, source, target, &lat, &lon);
            const size_t i = size_t(r) * C + c;
            GeoToPlane(target, &place->X[i], &place->Y[i], originLat, originLon, lat, lon);
        }
}

// ---- Grid TIN and outline ----------------------------------------------------------------------

int64_t GridTinLineCount(int32_t rows, int32_t columns)
{
    return 3 * int64_t(rows) * columns - 2 * int64_t(rows) - 2 * int64_t(columns) + 1;
}

void BuildGridTin(int32_t rows, int32_t columns, stTriLine* lines)
{
    const int32_t R = rows, C = columns;
    const auto P = [C](int32_t r, int32_t c) { return r * C + c + 1; };
    int64_t n = 0;
    // The flag field of the records stays as it is.
    const auto put = [&](int32_t start, int32_t end, int32_t left, int32_t right) {
        stTriLine& l = lines[++n];
        l.start = start, l.end = end, l.left = left, l.right = right;
    };
    for (int32_t r = 0; r <= R - 2; ++r) put(P(r, 0), P(r + 1, 0), TRI_NO_SIDE, P(r + 1, 1));
    for (int32_t c = 0; c <= C - 2; ++c) put(P(R - 1, c), P(R - 1, c + 1), TRI_NO_SIDE, P(R - 2, c));
    for (int32_t r = R - 2; r >= 0; --r) put(P(r + 1, C - 1), P(r, C - 1), TRI_NO_SIDE, P(r, C - 2));
    for (int32_t c = C - 1; c >= 1; --c) put(P(0, c), P(0, c - 1), TRI_NO_SIDE, P(1, c));
    for (int32_t r = 0; r <= R - 2; ++r)
        for (int32_t c = 0; c <= C - 2; ++c) {
            const int32_t TL = P(r, c), TR = P(r, c + 1), BL = P(r + 1, c), BR = P(r + 1, c + 1);
            if (r > 0) put(TR, TL, P(r - 1, c), BR);
            if (c > 0) put(TL, BL, P(r, c - 1), BR);
            put(BR, TL, TR, BL);
        }
    WriteTriLineEndRecord(lines, int32_t(n));
}

void BuildGridOutline(int32_t rows, int32_t columns, int32_t* bnd)
{
    const int32_t R = rows, C = columns;
    const auto P = [C](int32_t r, int32_t c) { return r * C + c + 1; };
    int32_t n = 0;
    for (int32_t r = 0; r <= R - 1; ++r) bnd[++n] = P(r, 0);
    for (int32_t c = 1; c <= C - 1; ++c) bnd[++n] = P(R - 1, c);
    for (int32_t r = R - 2; r >= 0; --r) bnd[++n] = P(r, C - 1);
    for (int32_t c = C - 2; c >= 1; --c) bnd[++n] = P(0, c);
    bnd[0] = n;
    bnd[n + 1] = P(0, 0);
}

// ---- The grid as the program's data -------------------------------------------------------------

NumericMapRoom MakeRoomForNumericMap(int32_t rows, int32_t columns)
{
    const int64_t pointRoom = int64_t(rows) * columns + POINT_ROOM, lineRoom = GridTinLineCount(rows, columns) + 2;
    if (g_RndCapacity < pointRoom) {
        if (ResizeRndArray(int32_t(pointRoom)) != 0) return NumericMapRoom::NoPointMemory;
        g_RndCapacity = int32_t(pointRoom);
    }
    if (g_TriLineCapacity < lineRoom) {
        if (ResizeTriLineArray(int32_t(lineRoom)) != 0) return NumericMapRoom::NoLineMemory;
        g_TriLineCapacity = int32_t(lineRoom);
    }
    return NumericMapRoom::Made;
}

void StoreNumericMapGrid(const stNumericMap& map, const stGridPlace& place)
{
    const int32_t R = map.rows, C = map.columns;
    const int64_t points = int64_t(R) * C;
    for (int64_t i = 0; i < points; ++i) {
        stRndPoint& p = g_RndPoints[i + 1];
        p = stRndPoint{};
        p.X = place.X[size_t(i)];
        p.Y = place.Y[size_t(i)];
        p.Z = map.z[size_t(i)];
        p.flag3 = 3;
        if (map.noData[size_t(i)]) p.flag1 = 1;   // no height: kept out of the TIN
    }
    g_RndCount = int32_t(points);
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    BuildGridTin(R, C, g_TriLines);
    g_TriLineCount = int32_t(GridTinLineCount(R, C));
    // The lines and triangles of nodes without data go, as for any invalid point.
    if (map.zeroNodes > 0) DeleteUnusedPointTriangles();
    std::fill(g_BndList, g_BndList + BND_LIST_ENTRIES, 0);
    BuildGridOutline(R, C, g_BndList);
    // An outline through a node without data would give it a place in a TIN
    // built inside the outline: the grid then comes without an outline.
    for (int32_t k = 1; k <= g_BndList[0]; ++k)
        if (g_RndPoints[g_BndList[k]].flag1 != 0) {
            std::fill(g_BndList, g_BndList + BND_LIST_ENTRIES, 0);
            break;
        }
    for (int32_t k = 1; k <= g_BndList[0]; ++k) g_RndPoints[g_BndList[k]].state = RND_STATE_OUTLINE;
}

// ---- The writer's file --------------------------------------------------------------------------------

namespace {

// The header of the writer's grid: 1008 characters.
std::string MeshHeader()
{
    // Scale, datum, columns, rows, then the south-west and north-east corners as ddd mm ss.
    std::string h = std::string(6, ' ') + "25000" + std::string(8, ' ') + "2000136165" + "0380900" + "1403830" +
                    "0381300" + "1404320";
    for (const char* flag : {"1", "1", "0", "0"}) h += std::string(flag) + std::string(20, ' ');
    char rows[8];
    std::snprintf(rows, sizeof rows, "0%03d", MESH_ROWS);
    h += rows;
    h += std::string(80, ' ');
    h += std::string(MESH_ROWS, '1');
    h += std::string(618, ' ');
    return h;
}

// The height in decimetres as the grid writes it: the nearest decimetre, halves
// away from zero, so that a height is never written up to a decimetre below
// what it is; the no-data mark for a point with the invalid first flag. False
// when the five columns cannot hold it or it would read as the no-data mark.
bool MeshDecimetres(const stRndPoint& p, int* dm)
{
    if (p.flag1 == 1) {
        *dm = NUMERIC_MAP_NO_DATA;
        return true;
    }
    const double rounded = std::round(p.Z * 10.0);
    if (!(rounded > NUMERIC_MAP_NO_DATA && rounded <= 99999)) return false;
    *dm = int(rounded);
    return true;
}

} // namespace

int32_t FirstNumericMapHeightOutside()
{
    int dm = 0;
    for (int32_t i = 1; i <= MESH_COLUMNS * MESH_ROWS; ++i)
        if (!MeshDecimetres(g_RndPoints[i], &dm)) return i;
    return 0;
}

bool WriteNumericMapMeshFile(const std::string& path)
{
    if (FirstNumericMapHeightOutside() != 0) return false;
    CSaveSet set;
    const char* temp = set.Add(path.c_str());
    FILE* fp = temp ? kfopen(temp, "wb") : nullptr;
    bool ok = fp != nullptr;
    if (fp) {
        const std::string header = MeshHeader();
        ok = std::fprintf(fp, "%s\r\n", header.c_str()) > 0;
        for (int32_t i = 0; ok && i < MESH_ROWS; ++i) {
            ok = std::fprintf(fp, "      %03d", i + 1) > 0;
            for (int32_t c = 0; ok && c < MESH_COLUMNS; ++c) {
                int dm = 0;
                ok = MeshDecimetres(g_RndPoints[i * MESH_COLUMNS + c + 1], &dm) &&
                     std::fprintf(fp, "%5d", dm) > 0;
            }
            ok = ok && std::fputs("\r\n", fp) >= 0;
        }
        ok = std::fclose(fp) == 0 && ok;
    }
    if (!ok) set.Fail();
    return ok && set.Commit();
}
