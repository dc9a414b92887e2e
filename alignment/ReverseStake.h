#pragma once
// The reverse width stake: for a point of the plan, its chainage on the
// alignment, its distance from the centre line and the side, the centre point
// at that chainage, the direction from the point to it and the element there.

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/StationCalc.h"

#include <string>

constexpr int STAKE_ELEMENT_STRAIGHT = 0;
constexpr int STAKE_ELEMENT_ARC = 1;
constexpr int STAKE_ELEMENT_CLOTHOID_IN = 2;
constexpr int STAKE_ELEMENT_CLOTHOID_OUT = 3;
constexpr int STAKE_ELEMENT_EGG = 4;

constexpr int STAKE_SIDE_ON = 0;
constexpr int STAKE_SIDE_LEFT = 1;    // left of the direction of travel
constexpr int STAKE_SIDE_RIGHT = 2;

struct stReverseStake {
    bool valid = false;
    int element = STAKE_ELEMENT_STRAIGHT;
    int side = STAKE_SIDE_ON;
    double chainage = 0, offset = 0;
    double px = 0, py = 0;            // the given point
    double cx = 0, cy = 0;            // the centre point at the chainage
    double chordX = 0, chordY = 0, footX = 0, footY = 0;   // drawn for the clothoid elements
};

// The alignment a result is computed on: stations[1..count], ips[1..ipCount].
struct stStakeAlignment {
    const stRsnStation* stations = nullptr;
    int32_t count = 0;
    const stIpPoint* ips = nullptr;
    int32_t ipCount = 0;
    double startChainage = 0;         // chainage of BP
};

// The result for the point (x, y); valid false when it lies beyond the ends.
stReverseStake ComputeReverseStake(const stStakeAlignment& a, double x, double y);

// The element at chainage w (STAKE_ELEMENT_) and the IP that holds it (0: none).
int StakeElementAt(const stStakeAlignment& a, double w, int32_t* ip);

// The result moved to the chainage w at its offset by the station computation
// itself: one plus station at w, the interval set to lastChainage, both widths
// to the offset. The centre and the given point (the stake nearer to the old
// one) are taken from the station at w (the run's coincidence tolerance cut to a
// micrometre, so no main point nearby stands in for it); unchanged when none.
// ips are copied; nothing of the document changes.
void RefineReverseStake(const stStakeAlignment& a, stStationSettings settings, double lastChainage, double w,
                        stReverseStake* r);

// The offset set to at least 0.001: the given point moves on the line from the
// centre point through it (straight across the chainage's left or right side
// when it lies on the centre point, across the nearest chord of some length
// before it, else after it). Stations all at one place: unchanged.
void SetReverseStakeOffset(stReverseStake* r, double offset, const stStakeAlignment& a);

// Direction from the given point to the centre point as packed degrees.minutes-
// seconds (clockwise from +X), and its display form "123-45-30".
double ReverseStakeCrossAngle(const stReverseStake& r);
std::string CrossAngleText(double dms, char separator);

const char* StakeElementName(int element);
const char* StakeSideText(int side);   // ends with a tab

// The clipboard text of "表コピー": the header line first when it has not been
// copied yet since the dialog opened, then the row (no line end).
std::string ReverseStakeCopyText(const stReverseStake& r, bool withHeader);
