#pragma once
// The texts of the three mesh files, made and read in memory without globals:
// the mesh file ".MSH" (frame, current elevations, OUTLINE), its calculation-area
// companion ".MBO", and the mesh volume file ".MVO" (every node field, OUTLINE,
// the PLANLINE polylines). Each begins with five lines of twenty asterisks, which
// readers skip whatever they hold.
//
// A line's values are separated by commas, each value in its place: a reader
// takes a line only when it holds exactly the values of its layout, each one
// whole number (an exponent allowed, blanks around it; integers as integers of
// 32 bits), finite. Lines end with LF, CR LF or a lone CR. A reader checks the
// whole text first: a header line or count line missing where the text ends, a
// count that is negative or promises more lines than follow, nodes missing or
// given twice, an area of more than 31 points, more than 1000 plan polylines, a
// grid whose records 32 bits cannot count, a pitch of 0 or less or a negative
// length or width refuses the text, naming the line and what is wrong
// (stFileCheck::detail). Lines are read whole, however long.

#include "app/DocFileFormats.h"
#include "mesh/MeshModel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int MESH_FILE_HEADER_LINES = 5;
constexpr int MESH_HEADER_VALUES = 10;
constexpr char MESH_STARS[] = "********************";
constexpr char MESH_OUTLINE_KEY[] = "OUTLINE";
constexpr char MESH_PLANLINE_KEY[] = "PLANLINE";
// The fifth line of a mesh volume file whose volumes are one per node (the
// one-point method), in place of the fifth row of asterisks. The line keeps the
// asterisks in front, and readers before it skip the five lines whatever they
// hold; a file without it holds cell volumes with the totals in the last row and
// column, as every file written before did.
constexpr char MVO_NODE_VOLUMES_MARK[] = "********************NODES";

// The header line: origin X, Y, rotation (7 decimals), length, width, pitch L,
// pitch W (3 decimals), then the elevation flag, columns and rows.
struct stMeshHeader {
    double originX = 0, originY = 0, rotation = 0, length = 0, width = 0, pitchL = 0, pitchW = 0;
    int32_t elevValid = 0, cols = 0, rows = 0;
};

// ---- Making the texts -------------------------------------------------------------------

// Stars and the header line.
void AppendMeshHeader(std::string& text, const stMeshHeader& h);
// The same for a mesh volume file: the fifth line is MVO_NODE_VOLUMES_MARK when
// the volumes are one per node.
void AppendMvoHeader(std::string& text, const stMeshHeader& h, bool nodeVolumes);
// In the lines below a "%.3f" value that rounds to zero from below is written
// without a sign.
// "%.3f,%.3f,%.3f,%d,%d,%d": X, Y, Z, Col, Row, ZFlag.
void AppendMshNodeLine(std::string& text, const stMeshCell& c);
// "%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%d,%d,%d,%d": every field of the node.
void AppendMvoNodeLine(std::string& text, const stMeshCell& c);
// A count line and the records ("%.3f,%.3f,%.3f,%.3f,%d,%d,%d": X, Y, Z, Dist, Col,
// Row, Kind), after the key line when key is not null ("OUTLINE", or "PLANLINE,%d"
// made by the caller).
void AppendOutlineBlock(std::string& text, const char* key, const stMeshOutlinePt* records, int32_t count);
// The companion: stars, the count, "%.3f,%.3f" of each point.
std::string MakeMboText(const stMeshAreaPt* points, int32_t count);

// ---- Reading the texts --------------------------------------------------------------------

// Reads line 6, all ten values; refused without that line, for a value that is
// no finite number, a flag or count that is no 32-bit integer, a pitch of 0 or
// less, a negative length or width, or negative columns or rows.
stFileCheck ReadMeshHeader(const std::vector<std::string_view>& lines, stMeshHeader* out);

// A node line as read (the fields a format has; the rest 0).
struct stMeshNodeRead {
    stMeshCell cell{};
    int64_t index = 0;   // Col + (Row - 1) x columns
};
// A polyline block as read: its number (PLANLINE) and the records of the lines
// with seven values (Z also as PlanZ).
struct stMeshBlockRead {
    int32_t number = 0;
    std::vector<stMeshOutlinePt> records;
};

// A mesh file: the header; with elevations, the node lines up to the first line
// holding "OUTLINE" (blank lines passed over) and that OUTLINE block. Every node
// of the grid must come exactly once, with its column and row inside the grid,
// and every node and OUTLINE record line must have all its values: a file cut
// short, or with a node outside the grid or given twice, is refused.
struct stMshRead {
    stMeshHeader header;
    std::vector<stMeshNodeRead> nodes;
    bool hasOutline = false;
    stMeshBlockRead outline;
};
// The grid is checked against 32 bits (MeshGridRecords).
stFileCheck ReadMshText(std::string_view text, stMshRead* out);

// The companion: its count line and at most MESH_AREA_MAX_POINTS points of two
// values each.
stFileCheck ReadMboText(std::string_view text, std::vector<stMeshAreaPt>* points);

// A mesh volume file. Without elevations only the header counts. Node lines (twelve
// values) end at a line holding "OUTLINE" or "PLANLINE"; every node of the grid
// must come exactly once, inside the grid. An OUTLINE block follows only when
// the nodes ended at its line; then every PLANLINE block of the rest.
// nodeVolumes: the fifth line is MVO_NODE_VOLUMES_MARK.
struct stMvoRead {
    stMeshHeader header;
    bool nodeVolumes = false;
    std::vector<stMeshNodeRead> nodes;
    bool hasOutline = false;
    stMeshBlockRead outline;
    std::vector<stMeshBlockRead> plans;
};
stFileCheck ReadMvoText(std::string_view text, stMvoRead* out);

// The records count + count / 2 of a grid of cols x rows, or -1 when 32 bits (less
// the spare records of the node array) cannot hold them or either is below 1.
int64_t MeshGridRecords(int32_t cols, int32_t rows);
