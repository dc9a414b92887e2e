#pragma once
// Shifted sections: from every cross section a second line lying a given
// distance below the ground (above for a negative distance), never below a datum
// height. 計算 runs the line parallel to the ground, 計算2 lowers every ground
// point. The lines go into the shift-section block; they are saved as a
// ".ODN"/".JDN" pair or exported as random points.

#include "alignment/RouteText.h"
#include "sections/SectionRecords.h"

#include <cstdint>
#include <string>
#include <vector>

// A point of a section side: offset (signed, left negative) and height.
struct stShiftPoint {
    double offset = 0.0;
    double height = 0.0;
};

// One side of a shifted section: the height where it starts at the centre and
// its rows outward (row 0, the centre, not among them).
struct stShiftSide {
    double startHeight = 0.0;
    std::vector<stShiftPoint> rows;
};

// The parallel line of one side (left or right). ground holds the side's points outward
// (offsets falling on the left, rising on the right), without the centre;
// centreHeight is the ground height at the centre. Each ground segment is moved
// sideways by shift; the corners where neighbouring moved segments meet are
// kept when they lie near the ground point (within 0.7 |shift| across and
// 1.5 |shift| in height and distance, on the shifted side of it); the line ends
// at the last ground point's offset. Heights below datum become datum.
stShiftSide ShiftSideParallel(bool left, double centreHeight, const std::vector<stShiftPoint>& ground,
                              double shift, double datum);

// The centre height of a parallel shifted section from its two sides: the height
// at offset 0 of the line through the first row of each when both have two rows
// or more (the mean of the start heights when those rows share an offset);
// otherwise the right side's start height, the left's when the right has no
// ground, and with no ground at all centreHeight - shift (not below datum).
double ShiftCentreHeight(const stShiftSide& left, const stShiftSide& right, bool leftHasGround, bool rightHasGround,
                         double centreHeight, double shift, double datum);

// Fill the shift-section block from the cross-section block for every station
// both hold: parallel lines (計算) or lowered points (計算2). The block grows to
// hold every station with its continuation records, and the block's total of
// continuation records is recomputed. False when a block cannot be locked or grown.
// The parallel line of a station whose centre has no ground (OdnCentreHasGround)
// starts on the ground joined across the centre (DoryoCentreGroundHeight); when
// one side of such a station holds points and the other none, the parallel
// method is refused: false, nothing stored, and *refused (when given) names the
// first such station. *refused is left empty otherwise. The lowered centre of
// such a station is lowered from that join too. Where there is no join (a side
// holds no point) the centre keeps its placeholder: no height to shift.
bool CalcOdnShiftParallel(double shift, double datum, std::string* refused = nullptr);
bool CalcOdnShiftDown(double shift, double datum);

// The texts of the shifted sections, heights from the shift-section block:
// ".ODN" (rows with |offset| < 0.001 left out, no names), ".JDN" (no crossing
// block) and the random-point text (every row). A station whose centre has no
// ground (OdnCentreHasGround) has a blank ".JDN" height and its random centre
// point the first flag. False when a block cannot be locked.
bool FormatOdnSftTexts(CRouteText* odn, CRouteText* jdn);
bool FormatOdnSftRandom(CRouteText* rnd);

// Shifted sections were computed since the pair was last saved
// (SaveOdnSftFiles): they are asked about before the sections give way
// (ShiftSectionsMayGo, sections/ShiftWindow.h).
extern bool g_OdnSftUnsaved;

// The two files beside path (its extension replaced by ".ODN" and ".JDN"), and
// the random-point file at path. -1 when a block cannot be locked or a file
// cannot be written (the file is named in a message), 0 when written.
int SaveOdnSftFiles(const char* path);
int ExportOdnSftRandom(const char* path);
