#pragma once
// The texts of the three mesh files, made and read in memory without globals:
// the mesh file ".MSH" (frame, current elevations, OUTLINE), its calculation-area
// companion ".MBO", and the mesh volume file ".MVO" (every node field, OUTLINE,
// the PLANLINE polylines). Each begins with five lines of twenty asterisks, which
// readers skip whatever they hold; values are separated by single commas.
//
// Readers split a line at commas and skip empty values; every other value must
// be one decimal number (an exponent allowed, blanks around it); integers are
// read the same way and truncated. Lines end with LF, CR LF or a lone CR. A
// reader checks the whole text first: a count that is negative or promises more
// lines than follow, an area of more than 31 points, more than 1000 plan
// polylines, a grid whose records 32 bits cannot count, a value that is no
// finite number (or an integer beyond 32 bits), a pitch of 0 or less or a
// negative length or width refuses the text, naming the line and what is wrong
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

// The header line: origin X, Y, rotation (7 decimals), length, width, pitch L,
// pitch W (3 decimals), then the elevation flag, columns and rows.
struct stMeshHeader {
    double originX = 0, originY = 0, rotation = 0, length = 0, width = 0, pitchL = 0, pitchW = 0;
    int32_t elevValid = 0, cols = 0, rows = 0;
};

// ---- Making the texts -------------------------------------------------------------------

// Stars and the header line.
void AppendMeshHeader(std::string& text, const stMeshHeader& h);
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

// Values of a line, at most max of them: the number of values, or -1 when one of
// them is no finite number.
int MeshLineValues(std::string_view line, double* values, int max);

// What the current mesh says where a header is silent.
struct stMeshHeaderRead {
    stMeshHeader h;
    bool present[MESH_HEADER_VALUES] = {};   // value i came from the file
};
// Reads line 6 over the values of base; refused without that line, for a value
// that is no finite number, a flag or count beyond 32 bits, a pitch of 0 or less,
// a negative length or width, or negative columns or rows.
stFileCheck ReadMeshHeader(const std::vector<std::string_view>& lines, const stMeshHeader& base,
                           stMeshHeaderRead* out);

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
    stMeshHeaderRead header;
    std::vector<stMeshNodeRead> nodes;
    bool hasOutline = false;
    stMeshBlockRead outline;
};
// The grid is checked against 32 bits (MeshGridRecords).
stFileCheck ReadMshText(std::string_view text, const stMeshHeader& base, stMshRead* out);

// The companion: at most MESH_AREA_MAX_POINTS points of two values each.
stFileCheck ReadMboText(std::string_view text, std::vector<stMeshAreaPt>* points);

// A mesh volume file. Without elevations only the header counts. Node lines (twelve
// values) end at a line holding "OUTLINE" or "PLANLINE", at a line with fewer
// values (shortLine: the reader says the file is damaged and reads on), or at an
// index outside 1..count + count / 2; an OUTLINE block follows only when the nodes
// ended at its line; then every PLANLINE block of the rest.
struct stMvoRead {
    stMeshHeaderRead header;
    std::vector<stMeshNodeRead> nodes;
    bool shortLine = false;
    bool hasOutline = false;
    stMeshBlockRead outline;
    std::vector<stMeshBlockRead> plans;
};
stFileCheck ReadMvoText(std::string_view text, const stMeshHeader& base, stMvoRead* out);

// The records count + count / 2 of a grid of cols x rows, or -1 when 32 bits (less
// the spare records of the node array) cannot hold them or either is below 1.
int64_t MeshGridRecords(int32_t cols, int32_t rows);
