#pragma once
// The georeference of the background drawing: a similarity transform (or a
// four-corner form) fitted to three or four control points (drawing position, survey position), applied to
// the store's records and kept beside the drawing in its ".DXI" file.

#include "dxf/DxfStore.h"

#include <cstdint>
#include <string>

// Fits the similarity transform to control points 1..3 (1..4 when point 4 is set)
// of g_DxfGeoref; nothing changes with fewer than three. With report, shows the
// result (means, coefficients, rotation, scale and residuals). -1 (nothing
// changes) when the drawing points or the survey points all lie at one place.
// Point 1's flag 2 asks for the corner form first (see FitDxfCornerTransform).
int ComputeDxfTransform(int32_t report);
// The corner form: the drawing square through the image-placement fit (projective
// with four points, a parallelogram with three). 0 done; -1 points 1 and 2
// coincide, -2 three points in a line, otherwise the placement fit's result.
int FitDxfCornerTransform();
// Fills in the control pairs a fit still lacks when point 1 is set: a missing
// point 2 is point 1 moved 1.0 along drawing x and survey X (one pair gives a
// shift); a missing point 3 is point 2 turned a right angle about point 1 on
// both sides (two pairs give an exact similarity). Marks them set.
void CompleteDxfControlPairs(stDxfGeoref& g);
// Registers the control points of g_DxfGeoref: completes the pairs, fits (the
// corner form with projective), applies the transform to every record and
// writes the ".DXI" beside a drawing that has a path. False when point 1 is not
// set or the pairs fix no transform (nothing changes), or the ".DXI" could not
// be written.
bool RegisterDxfGeoref(bool projective, int32_t report);
// The control pairs of g_DxfGeoref, completed as registering completes them,
// fix a transform: point 1 is set and neither the drawing points nor the
// survey points all lie at one place.
bool DxfControlPointsFixATransform();
// The report text of the last fit (what ComputeDxfTransform(1) shows).
std::string DxfTransformReport();
// X, Y of every record (or of those from g_DxfFirstOfFile on) from origX, origY.
void ApplyDxfTransform(int32_t lastFileOnly);
// X = origX, Y = origY for the records in range, and the identity transform.
void ResetDxfTransform(int32_t lastFileOnly);
// The drawing position (x, y) of a survey position (Y easting, X northing).
void SurveyToDxfPoint(double Y, double X, double* x, double* y);
// The ".DXI" file beside g_DxfFilePath. Read: with readValues 0 only tests that
// it opens; 1 when it opened (and was read); -1 when a line is missing or a
// field holds no whole number (*damage, when given, says where; g_DxfGeoref
// keeps its control points). Write: with inForce writes it, otherwise deletes
// it; nothing unless a drawing is loaded. False when writing failed, or when a
// control point's number is wider than its column (the file before stays).
struct stFileCheck;
int ReadDxiFile(int32_t readValues, stFileCheck* damage = nullptr);
// A drawing just read places nothing from the ".DXI" beside it until that file
// is read; while it is not, WriteDxiFile keeps it rather than deleting it as
// control points no longer held.
void NoteDxiNotRead();
bool WriteDxiFile();
// "<folder><name>.DXI" of a drawing path (folders separated by '/' or '\').
std::string DxiPathOf(const char* dxfPath);
