#pragma once
// Points of a TIN run at one plan position: the TIN takes one point of each X, Y.
// Two points at one X, Y would make a line of no length, or a triangle standing
// upright on its edge, whose height at a plan point is no height at all. Points
// closer than TIN_SAME_PLACE in X and in Y count as one position too: the
// triangulation moves every point by up to 7.63e-6 m (the jitter that settles
// ties; a few micrometres more beside an outline line), which can turn a
// triangle over whose edge is hardly longer than that.
// Internal to tin/ (both fronts leave out the same points), its tests, and the
// duplicate merges that must reach as far as the TIN does.

#include "app/DataStore.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr double TIN_SAME_PLACE = 5e-5;   // metres along X and along Y; below a tenth of a millimetre
constexpr double SHOTS_ONE_PLACE = 0.001; // metres along X and along Y: shots a merge takes for one place

inline bool TinSamePlace(const stRndPoint& a, const stRndPoint& b)
{
    return a.X - b.X <= TIN_SAME_PLACE && b.X - a.X <= TIN_SAME_PLACE && a.Y - b.Y <= TIN_SAME_PLACE &&
           b.Y - a.Y <= TIN_SAME_PLACE;
}

// Which of two points at one place the TIN keeps: an outline point before any
// other, then the lower Z (the last return of a laser pulse is the ground, and
// the duplicate check keeps the lowest point by default), then the smaller X and
// the smaller Y, so that points a hair apart at one height keep the same
// position whatever order a file gives them in; the smaller number last.
inline bool TinKeepsFirst(const stRndPoint& a, int32_t ka, bool outlineA, const stRndPoint& b, int32_t kb,
                          bool outlineB)
{
    if (outlineA != outlineB) return outlineA;
    if (a.Z != b.Z) return a.Z < b.Z;
    if (a.X != b.X) return a.X < b.X;
    if (a.Y != b.Y) return a.Y < b.Y;
    return ka < kb;
}

// What a run leaves out: the number of points, and as an example the left-out
// point of the smallest number with the point kept at its place; and the places
// kept at an outline point that stands above a point left out there. Then the
// places whose heights differ by heightStep / 2 or more (a difference that shows
// at the decimals heights are shown with): how many, the largest difference,
// and of the place with the smallest point number its lowest and highest point.
struct stTinCoincidence {
    int32_t leftOut = 0;
    int32_t example = 0;
    int32_t keptAt = 0;
    int32_t outlineAbove = 0;
    int32_t heightPlaces = 0;
    double largestRise = 0;
    int32_t lowAt = 0;
    int32_t highAt = 0;
};

// The height step shown: 10^-decimals.
double TinHeightStep(int32_t decimals);

using TinPointPairs = std::vector<std::pair<int32_t, int32_t>>;

// Pairs at one place (TinSamePlace, or within `within` in X and in Y) among the
// given point numbers (any order, no repeats), appended to *pairs: enough of
// them to join every two points that are at one place directly or through
// others (at most one fewer than the points); points at exactly one X, Y are
// chained to the first of them. The order of `among` is changed.
void FindSamePlacePairs(const stRndPoint* points, std::vector<int32_t>* among, TinPointPairs* pairs,
                        double within = TIN_SAME_PLACE);

// The places: the points joined by pairs (directly or through others) are one
// place, and all of a place's points but its keeper go into *leftOut
// (ascending); *about is filled, the heights judged at heightStep. Outline
// points (onOutline, by point number) are never left out.
void SettleSamePlaces(const stRndPoint* points, const TinPointPairs& pairs, const std::vector<uint8_t>& onOutline,
                      double heightStep, std::vector<int32_t>* leftOut, stTinCoincidence* about);

// The points of a run that the TIN leaves out, over all its points: those with
// work mark 0 and exclusion flag 0, and the outline points, inside the box
// [minX, maxX) x [minY, maxY). onOutline marks the outline points by number.
std::vector<int32_t> FindCoincidentPoints(const stRndPoint* points, int32_t count,
                                          const std::vector<uint8_t>& onOutline, double minX, double maxX, double minY,
                                          double maxY, double heightStep, stTinCoincidence* about);

// The places of points 1..count with first flag 0 (points within `within` of
// each other in X and in Y, directly or through others) and their heights
// judged at heightStep: the height fields of the result; nothing is left out.
stTinCoincidence SamePlaceHeights(const stRndPoint* points, int32_t count, double within, double heightStep);

// How a note names the first place whose heights differ: by the numbers of its
// lowest and highest point, or by its X, Y (for a merge, which renumbers them).
enum class SamePlaceExample { BY_NUMBERS, BY_PLACE };

// The lines that tell the places whose heights differ (about->heightPlaces):
// head, a format given the place count (%s, with thousands separators), the
// decimals and the largest difference (%.*f), then of the first place's lowest
// and highest point "例: 点 n (name) の標高 .. と点 m の標高 ..\n" (BY_NUMBERS) or
// "例: X .. Y .. の .. (name) と ..)" (BY_PLACE, closing a bracket the head
// opens, no line end); "" when no place differs.
std::string SamePlaceHeightsNote(const stRndPoint* points, const stTinCoincidence& about, int32_t decimals,
                                 const char* head, SamePlaceExample example = SamePlaceExample::BY_NUMBERS);

// What a duplicate merge at `distance` tells before it merges: the places of
// points 1..count with first flag 0 within SHOTS_ONE_PLACE and within distance
// in X and in Y whose heights differ by what shows at the decimals, told by
// SamePlaceHeightsNote; "" when none.
std::string MergeHeightsNote(const stRndPoint* points, int32_t count, double distance, int32_t decimals,
                             const char* head, SamePlaceExample example);

// The outline points by number (1..count), for the functions above.
std::vector<uint8_t> OutlineMembers(int32_t count, const int32_t* outline);
