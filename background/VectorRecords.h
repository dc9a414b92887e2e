#pragma once
// What the raster tracer window and the vector creation window share over the
// background-drawing store: the layer, colour and elevation given to new
// records, the 2D/3D choice and the unsaved flag of the records they made, the
// room check and append of a record, and the DXF save of the store.

#include "dxf/DxfStore.h"
#include "platform/afx/Afx.h"

#include <cstdint>

extern int32_t g_TraceVectorLayer;      // layer number of new records
extern int32_t g_TraceVectorColour;     // colour of new records (index of the colour table)
extern double g_TraceElevationSaved;    // the given elevation (指定値), and the tracer's start elevation
extern int32_t g_VectorSave3D;          // 1: saved with elevations
extern int32_t g_VectorDataUnsaved;     // records were made or changed since the last save

constexpr int32_t VECTOR_FREE_MIN = 100;
constexpr int32_t VECTOR_GROWTH = 10000;

constexpr unsigned IDS_DXF_MEMORY = 5237;   // "DXFメモリ確保できませんでした。"

// At least VECTOR_FREE_MIN free records, the store grown by VECTOR_GROWTH when
// fewer: false after "DXFメモリ確保できませんでした。" when it cannot grow (the
// store keeps its records and capacity).
bool EnsureVectorRoom();
// Grows the store so that `more` further records fit; false (nothing changed)
// when it cannot.
bool GrowVectorStoreFor(int32_t more);
// Appends one record (room already made): kind, position (X northing), layer
// and colour of new records; the count and high-water mark rise, the data are
// unsaved and loaded. The new record's index, 0 when the store cannot be locked.
int32_t AppendVectorRecord(uint8_t kind, double X, double Y, double Z);
// Records were made or changed: unsaved (g_VectorDataUnsaved, the drawing part
// of the document) until the store is saved.
void MarkVectorDataUnsaved();
// The identity georeference for a store without records.
void ResetVectorGeorefWhenEmpty();
// The save of the store as DXF: "保存するデータがありません" without records,
// else the save dialog; askRounding offers the centimetre rounding when a
// layer is a mapping code. True when a file was written.
bool SaveVectorDataAs(CWnd* owner, bool askRounding);
// The store written to path as its save writes it (elevations as
// g_VectorSave3D says, rounded to centimetres when roundCm); false after the
// message saying why it was not.
bool WriteVectorDataFile(const char* path, uint8_t roundCm);
// When the records are unsaved: "作成したDXFデータを保存しますか" and the save on Yes.
void OfferVectorSave(CWnd* owner, bool askRounding);
