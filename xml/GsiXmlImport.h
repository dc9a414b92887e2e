#pragma once
// The national survey authority's basic-item XML (contours, coast lines,
// boundaries, roads, railways, water lines, buildings, control and elevation
// points, each feature with its GML positions in latitude/longitude) and its
// DEM grids, read line by line as text into the background vector store: lines
// become polylines and points labelled text records, on the layer and colour
// of their feature class, in plane coordinates of g_PlaneZone on the datum of
// g_DatumChoice. DEM values become labelled points at their cell centres.

#include "xml/MapStore.h"

#include <cstdint>
#include <memory>
#include <string>

// Feature classes in the order of the options dialog.
enum GsiFeatureClass {
    GSI_MAIN_CONTOUR, GSI_INDEX_CONTOUR, GSI_COAST, GSI_BOUNDARY, GSI_CONTROL_POINT,
    GSI_ROAD_EDGE, GSI_RAILWAY, GSI_ELEVATION_POINT, GSI_WATER_LINE, GSI_BUILDING,
};

// An elevation on a multiple of 50 m (within 1e-6 of a whole multiple) is an index contour.
bool IsIndexContour(double elevation);

constexpr int32_t GSI_READ = 0;
constexpr int32_t GSI_SCAN = 1;

class CTextLineSource;
class ProgressFeedback;

// How the read of one file ended.
enum class GsiXmlResult {
    Read,         // read whole
    NoFeatures,   // no feature in it
    Unfinished,   // cut short inside a feature: the last one was read without its attributes
    CutShort,     // cut short between features (the root element never closed): the features read are kept
    StoreFull,    // the store could not grow: this file's records were taken away, earlier files' stay
    Unreadable,   // a read error: nothing of this file was kept
    BadValue,     // a number that is no number of its kind (CGsiXmlFile::Fault): nothing of this file was kept
};

// One file in the steps its command drives (GsiXmlImportRun.h): opened,
// scanned for the zone, read into the background store.
class CGsiXmlFile {
public:
    // Opens path; when that worked the store's file names follow it.
    explicit CGsiXmlFile(const char* path);
    ~CGsiXmlFile();
    CGsiXmlFile(const CGsiXmlFile&) = delete;
    CGsiXmlFile& operator=(const CGsiXmlFile&) = delete;

    bool Opened() const;
    // The file's size for a progress bar (at least 1).
    uint64_t Bytes() const;
    // Only sets g_PlaneZone from the first position (or the south-west corner of a grid).
    void Scan(const stMapClassStyle& style);
    // The features into sink, on the datum of g_DatumChoice about the origin of
    // g_PlaneZone, feedback ticked with the bytes read.
    GsiXmlResult Read(const stMapClassStyle& style, CMapVectorSink& sink, ProgressFeedback& feedback);
    // After BadValue: the line and why; after Unfinished and CutShort: the line the file ends at.
    const stMapNumberFault& Fault() const { return m_fault; }
    // After Read: the message of the features left out for want of an
    // elevation and of the lines that held characters CP932 lacks (a UTF-8
    // file); empty for none.
    const std::string& UnheldText() const { return m_unheldText; }

private:
    std::unique_ptr<CTextLineSource> m_src;
    stMapNumberFault m_fault;
    std::string m_unheldText;
};

// The message of a result naming the file (none for Read); fault for BadValue,
// Unfinished and CutShort.
void ReportGsiXmlResult(const char* path, GsiXmlResult result, const stMapNumberFault& fault = {});
