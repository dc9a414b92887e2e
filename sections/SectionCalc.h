#pragma once
// Cross sections of the ground along the route stations, from the TIN, the mesh
// cells or both, and the longitudinal line along the centre line.
//
// Each station's section line runs from its left end through its centre to its
// right end. A counting pass (parallel over the stations) sizes each station's
// records; a fill pass writes the station records of the cross-section block,
// the route stations' heights and, on request, the longitudinal line.
//
// The compute functions do the work without dialogs or messages: thread counts
// are arguments, and what went wrong comes back as text for the caller to show.
// The commands of sections/SectionCalcRun.h add the progress window and the
// final question.

#include "app/DocFileFormats.h"
#include "app/Feedback.h"

#include <cstdint>
#include <string>

class CTriMeshSearchODN;
struct stRsnStation;

// Sources of CalcJodnSections.
constexpr int JODN_SOURCE_TIN = 0;
constexpr int JODN_SOURCE_TIN_AND_MESH = 1;
constexpr int JODN_SOURCE_MESH = 2;

constexpr int JODN_THREADS = 4;                  // threads of the parallel passes
constexpr int JODN_RESULT_FAILED = 3;            // the calculations' result after a failure
constexpr double JODN_LINE_TOL = 0.001;          // a point this near a line or a distance counts as on it
constexpr int32_t JODN_COUNT_LIMIT = 100000;     // crossings one half line is counted up to

// Progress of a calculation: paced updates and the two text lines of the
// calculation window; a line set is shown at the window's next update.
constexpr int SECTION_CALC_LINE_BYTES = 256;
class SectionCalcFeedback : public ProgressFeedback {
public:
    // Line 1 or 2 of the window's text (cut to SECTION_CALC_LINE_BYTES - 1 bytes).
    virtual void SetLine(int line, const char* text) = 0;
};

// Outcome of a compute run.
struct stJodnOutcome {
    bool failed = false;           // no sections (see message and damage)
    unsigned message = 0;          // string shown for the failure; 0: the working memory one
    stFileCheck damage;            // the contour work file was found damaged
    std::string overfullStations;  // names of stations with a side cut to the work list's room
    double contourInterval = 0.0;  // of the contour lines read: the first level step
    // Wall seconds of the phases (ComputeJodnSections, ComputeJodnFollowTin):
    // the search grid, the counting pass, the fill pass with the longitudinal line;
    // and the processor seconds of all threads in the two passes.
    double gridSeconds = 0.0;
    double countSeconds = 0.0;
    double fillSeconds = 0.0;
    double countCpuSeconds = 0.0;
    double fillCpuSeconds = 0.0;
};

// Sections by crossings and mesh points (source JODN_SOURCE_), resampled at the
// section interval when the method asks for it. From the TIN alone a side keeps
// both edges of every gap in the TIN (a hole, a notch of the outline) and takes
// no resampled height inside one. A station without ground at its centre
// (OdnCentreHasGround) gets heightValid 0, so the longitudinal line passes it
// by. pacer may be null.
stJodnOutcome ComputeJodnSections(int source, int threads, SectionCalcFeedback* pacer = nullptr);
// Sections following the TIN: each station's chain of crossings; heightValid
// as above.
stJodnOutcome ComputeJodnFollowTin(int threads, SectionCalcFeedback* pacer = nullptr);

// Sections of every station from the crossings of its half lines with the TIN
// lines near the alignment (the box of its IPs doubled; with the plan-only
// setting only lines between plan points), the centre and the line ends in a
// triangle giving their heights; following the surface or sampled at the
// section interval by the settings. Without the plan-only setting a centre in
// no triangle (a hole, a notch of the outline) has no ground height (centre
// flag 1) and a sampled side takes heights on the triangles only. failed: the
// counters (no sections) or the block (the stations written so far stay)
// could not be had.
stJodnOutcome ComputeCrossOdnSections(SectionCalcFeedback* pacer = nullptr);

// Sections from the random points in a band along each half line; the centre
// height from the points nearest it on both sides (the highest of more than
// three left out). Stations without points take the height between the
// nearest stations with points, weighed by chainage. failed when the block
// could not grow: the
// stations written so far stay.
stJodnOutcome ComputeJodnFromRnd(SectionCalcFeedback* pacer = nullptr);

// Modes of the contour calculation.
constexpr int JODN_CONTOURS = 0;          // contour crossings; each side reaches its half line's end
constexpr int JODN_CONTOURS_AND_MESH = 1; // any positive value: contour crossings and mesh cells
constexpr int JODN_MESH_ONLY = -1;

// Crossing of segment a-b with segment c-d, all tolerances 1e-4: axis-parallel
// segments are crossed by their coordinates, others by their lines; the point
// must lie at an end or within each segment's range along its longer axis.
bool CrossSegments(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy,
                   double* x, double* y);

// Sections from the contour work file: each station's half lines crossed with
// every contour segment (and, by mode, the mesh cells lying on its line); a
// crossing within 0.001 of the centre gives the centre height. A station no
// crossing reaches has no ground (centre flag 1, no rows, heightValid 0). With
// the longitudinal-line setting, the centre line's crossings between stations
// join the stations with ground in g_ProfilePoints in chainage order. Fails
// without the work file (message 5703), with a damaged one, or without memory.
stJodnOutcome ComputeJodnFromContours(int mode, SectionCalcFeedback* pacer = nullptr);

// g_ProfilePoints from the station centres with a ground height (heightValid 1)
// and, between them, the TIN crossings of the centre line in chainage order
// (none within 0.001 of a station), the edges where the line enters the TIN
// again after a gap (a hole, a notch of the outline) among them. Left empty when memory cannot be had.
void BuildJodnLongitudinalLine(const CTriMeshSearchODN* grid, const stRsnStation* stations, int32_t n);

// The height at distance s on side (0 left, 1 right) of g_QdnSection by the
// straight line between the list points around it: 1 when s lies within the
// list, else 0 with height 0.
int InterpSectionLinear(int side, double s, double* height);
// The same by a Lagrange curve through up to four list points, falling back to
// fewer points and finally to averaging while the value strays from the bracket
// ends' heights by more than max(|h1 - h0|, 0.1) (in mode 0 also at least
// leastTolerance). At a step (two list points at one distance) the height
// before it, as the straight line takes.
int InterpSectionCurve(int mode, int side, double leastTolerance, double s, double* height);

// Name of a mesh point of a section: "row-column" for mesh cell k > 0,
// "row-column+distance" for mesh section point k given as -k (records 1-based,
// the distance along the mesh line in PlanZ); nothing for 0 or when the block
// needed is not given.
struct stMeshCell;
void FormatMeshPointName(int32_t number, const stMeshCell* cells, const stMeshCell* sectionPoints, char* out);

// An (index, distance) pair of the sort lists.
struct stDistanceIndex {
    int32_t index;
    double distance;
};
inline bool CompareByDistance(const stDistanceIndex& a, const stDistanceIndex& b) { return a.distance < b.distance; }
