#pragma once
// The one DXF output writer: one file open at a time, three heads (a release-14
// drawing with tables, blocks and objects; a release-12 style head with line
// types, layers 0-15 and text styles; the ENTITIES section alone), the entity
// writers and the close. Callers give survey coordinates (X northing, Y easting,
// Z elevation); the writer puts Y in group 10, X in group 20, Z in group 30.
// Numbers are "%.5f" (the text rotation "%f"; a value that rounds to zero without
// a sign), integers and handles decimal,
// every line ends with CR LF.
//
// The file is written beside its target and put in place only by a successful
// DxfClose, so a failed write leaves no partial file (and an older file of that
// name untouched). Every operation returns 0, or -1 when no file is open, the
// file could not be created, or (from a writer or the close) the output failed;
// after a failure nothing more is written and the close discards the file.

#include <cstdint>
#include <string>
#include <string_view>

// Entity handle counter: 1024 after every open, incremented before each handle.
extern int32_t g_DxfHandleSeed;
// 1 after DxfOpen with the full head: entities carry handles and subclass
// markers and DxfClose writes the OBJECTS section.
extern int32_t g_DxfR14;

int DxfOpen(const char* path, int32_t fullHeader);
int DxfOpenR12(const char* path);
bool DxfIsOpen();

int DxfWrite3DFace(double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
                   double z3, double x4, double y4, double z4, int32_t colour, int32_t layer);
int DxfWriteLine(double x1, double y1, double z1, double x2, double y2, double z2, int32_t colour, int32_t layer);
// The named forms write the layer by its name in g_DxfLayers when the first
// entry with that number has one, else by number. POINT is always named.
int DxfWriteLineNamed(double x1, double y1, double z1, double x2, double y2, double z2, int32_t colour,
                      int32_t layer);
int DxfWritePoint(double x, double y, double z, int32_t colour, int32_t layer);
// A POLYLINE head; its vertices follow, the last with last = 1 (adds SEQEND).
int DxfWritePolyline(double x, double y, double z, int32_t colour, int32_t layer, int32_t is3D);
int DxfWritePolylineNamed(double x, double y, double z, int32_t colour, int32_t layer, int32_t is3D);
int DxfWriteVertex(double x, double y, double z, int32_t layer, int32_t last, int32_t is3D);
int DxfWriteVertexNamed(double x, double y, double z, int32_t layer, int32_t last, int32_t is3D);
// text is written as it stands (CP932).
int DxfWriteText(double x, double y, double z, double rotationDeg, double height, std::string_view text,
                 int32_t colour, int32_t layer);
int DxfWriteTextNamed(double x, double y, double z, double rotationDeg, double height, std::string_view text,
                      int32_t colour, int32_t layer);

// LWPOLYLINE modes: the head with its first vertex, a further vertex, the vertex
// that ends the entity. The head carries a handle and markers in every file.
constexpr int32_t DXF_LW_HEAD = -1, DXF_LW_VERTEX = 0, DXF_LW_LAST = 1;
// elevation is written as 0 unless is3D is 1.
int DxfWriteLwPolyline(double x, double y, double elevation, int32_t colour, int32_t layer, int32_t vertexCount,
                       int32_t mode, int32_t is3D);
// Ends an LWPOLYLINE whose head was its only vertex.
int DxfEndLwPolyline();
int DxfWriteHiddenLine(double x1, double y1, double z1, double x2, double y2, double z2, int32_t colour,
                       int32_t layer);

// Ends the ENTITIES section (and writes OBJECTS in release-14 mode), EOF, and puts
// the file in place. -1 (and no file) when anything failed since the open.
int DxfClose();
// Drops the open file without writing it (a caller that gives up midway).
void DxfAbandon();
// Why the last file opened was refused, naming the record (its number from 1
// after the open, its kind) and the group: a value that is not finite (nan or
// inf) fails the writer that meets it as a failed output does. Empty when the
// file met no such value; cleared by every open.
const std::string& DxfRefusalText();
