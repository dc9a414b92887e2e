#pragma once
// Record layouts of the sections: the cross-section station with its rows, the
// lighter shift-section station, the point of the longitudinal line and the
// section work record that is also the record of the quick-section paging file.
// Every layout is fixed (little-endian) because blocks and files hold them as
// they stand.
//
// Offsets of a station's points are signed: left negative, right positive, the
// centre 0. A point's plan position is the centre plus |offset| times the unit
// vector of its side.

#include <cstddef>
#include <cstdint>

constexpr int PROFILE_NAME_BYTES = 20;
constexpr int ODN_NAME_BYTES = 32;

// ---- Cross-section block ------------------------------------------------------
//
// A station is a 144-byte header followed by 256 rows of 136 bytes. Row 0 is the
// centre row; rows 1..left count hold the left points by growing distance, rows
// 1..right count the right points. A station with more points has continuation
// records right after its own: row r lies 144 + 136 r bytes from the start of the
// station whatever record that falls in.

constexpr int ODN_ROWS_PER_RECORD = 256;
constexpr size_t ODN_HEADER_BYTES = 144;
constexpr size_t ODN_ROW_BYTES = 136;
constexpr size_t ODN_RECORD_BYTES = ODN_HEADER_BYTES + ODN_ROWS_PER_RECORD * ODN_ROW_BYTES;   // 34,960
constexpr int ODN_SIDE_POINT_LIMIT = 100000;   // points one side of a station may hold

struct stOdnStation {
    int32_t number;           // 1-based station number; 0 after a clear
    int32_t centreFlag;       // 1: the centre height was copied from a side point (or set to 0);
                              // ODN_CENTRE_NO_GROUND: no ground at the centre, its height a 0
    int32_t leftCount;
    int32_t rightCount;
    int32_t extraRecords;     // continuation records that follow and belong to this station
    double chainage;
    double distance;          // chainage difference to the previous station; 0 for the first
    double groundHeight;      // height at the centre
    double planHeight;        // planned height at the centre
    double centreX, centreY;
    uint8_t reserved[8];
    double leftUnitX, leftUnitY;     // unit vector from the centre towards the left end
    double rightUnitX, rightUnitY;   // towards the right end
    char name[ODN_NAME_BYTES];
};
static_assert(sizeof(stOdnStation) == ODN_HEADER_BYTES);
static_assert(offsetof(stOdnStation, chainage) == 24 && offsetof(stOdnStation, leftUnitX) == 80);

// The centre flag of a station whose centre has no ground whatever points its
// sides hold (a section between two picked points whose first point is off the
// ground): its centre height is a 0 put in place of one.
constexpr int32_t ODN_CENTRE_NO_GROUND = 2;

// Whether a station's centre height is ground: taken from the surface (flag 0)
// or copied from the one side that holds points. Flag 1 with no point on either
// side (0 put in place of a height) or with points on both (the centre in a
// hole of the TIN, the height drawn across it) holds none, nor does
// ODN_CENTRE_NO_GROUND.
inline bool OdnCentreHasGround(int32_t centreFlag, int32_t leftCount, int32_t rightCount)
{
    if (centreFlag == ODN_CENTRE_NO_GROUND) return false;
    return centreFlag != 1 || (leftCount > 0) != (rightCount > 0);
}
inline bool OdnCentreHasGround(const stOdnStation& s)
{
    return OdnCentreHasGround(s.centreFlag, s.leftCount, s.rightCount);
}

// Whether a station's centre height was taken from the surface, so that its
// line joins the centre to the first point of each side.
inline bool OdnCentreFromSurface(int32_t centreFlag)
{
    return centreFlag != 1 && centreFlag != ODN_CENTRE_NO_GROUND;
}

// One row: the r-th left point and the r-th right point, independent halves.
struct stOdnPoint {
    double leftHeight, leftOffset, leftX, leftY;
    double rightHeight, rightOffset, rightX, rightY;
    int32_t leftNamed, rightNamed;   // 1: the name field carries a name
    char leftName[ODN_NAME_BYTES];
    char rightName[ODN_NAME_BYTES];
};
static_assert(sizeof(stOdnPoint) == ODN_ROW_BYTES);

// Row r of a station (any r its records have room for).
inline stOdnPoint* OdnRow(stOdnStation* s, int32_t r)
{
    return reinterpret_cast<stOdnPoint*>(reinterpret_cast<uint8_t*>(s) + ODN_HEADER_BYTES + ODN_ROW_BYTES * r);
}
inline const stOdnPoint* OdnRow(const stOdnStation* s, int32_t r)
{
    return reinterpret_cast<const stOdnPoint*>(reinterpret_cast<const uint8_t*>(s) + ODN_HEADER_BYTES +
                                               ODN_ROW_BYTES * r);
}

// Rows 1..count of one side of a station with extra continuation records that
// its records have room for (row 0 is the centre).
inline int32_t RowsWithRoom(int32_t count, int32_t extra, size_t headerBytes, size_t rowBytes, size_t recordBytes)
{
    if (extra < 0 || count <= 0) return 0;
    const int64_t room =
        static_cast<int64_t>(((static_cast<uint64_t>(extra) + 1) * recordBytes - headerBytes) / rowBytes) - 1;
    return static_cast<int32_t>(count < room ? count : room);
}
inline int32_t OdnRowsHeld(const stOdnStation* s, int32_t count)
{
    return RowsWithRoom(count, s->extraRecords, ODN_HEADER_BYTES, ODN_ROW_BYTES, ODN_RECORD_BYTES);
}

// Continuation records a station needs for this many points on its fuller side:
// one more as soon as 256 (extra + 1) < points + 2.
inline int32_t OdnExtraRecordsFor(int32_t points)
{
    return points + 2 <= ODN_ROWS_PER_RECORD ? 0 : (points + 2 - 1) / ODN_ROWS_PER_RECORD;
}

// ---- Shift-section block ------------------------------------------------------

constexpr size_t ODN_SFT_HEADER_BYTES = 72;
constexpr size_t ODN_SFT_ROW_BYTES = 72;
constexpr size_t ODN_SFT_RECORD_BYTES = ODN_SFT_HEADER_BYTES + ODN_ROWS_PER_RECORD * ODN_SFT_ROW_BYTES;   // 18,504

struct stOdnSftStation {
    int32_t stationFlag;
    int32_t leftCount;
    int32_t rightCount;
    int32_t extraRecords;
    double centreHeight;
    double values[6];         // the shift window's or the earthwork's own values
};

// Rows of a shift station's side that its records can hold (count is the side's point count).
inline int32_t OdnSftRowsHeld(const stOdnSftStation* s, int32_t count)
{
    return RowsWithRoom(count, s->extraRecords, ODN_SFT_HEADER_BYTES, ODN_SFT_ROW_BYTES, ODN_SFT_RECORD_BYTES);
}
static_assert(sizeof(stOdnSftStation) == ODN_SFT_HEADER_BYTES);

struct stOdnSftPoint {
    double leftHeight, leftOffset, leftX, leftY;
    double rightHeight, rightOffset, rightX, rightY;
    int32_t leftMark, rightMark;
};
static_assert(sizeof(stOdnSftPoint) == ODN_SFT_ROW_BYTES);

inline stOdnSftPoint* OdnSftRow(stOdnSftStation* s, int32_t r)
{
    return reinterpret_cast<stOdnSftPoint*>(reinterpret_cast<uint8_t*>(s) + ODN_SFT_HEADER_BYTES +
                                            ODN_SFT_ROW_BYTES * r);
}

// ---- Longitudinal line --------------------------------------------------------

// One point of the longitudinal line g_ProfilePoints (app/DataStore.h); 64 bytes.
struct stProfilePoint {
    double chainage;
    double groundHeight;
    double secondHeight;      // a TIN crossing's height between stations; 0 otherwise
    double X, Y;
    int32_t stationNumber;    // -1 for a point between stations
    char name[PROFILE_NAME_BYTES];   // the station name; empty between stations
};
static_assert(sizeof(stProfilePoint) == 64);

// ---- Section work record --------------------------------------------------------
//
// The right side is the profile, its points in order along the line. When the
// left count is minus the right count the record is in segment mode: entry k is
// the piece of ground from right point k to left point k. Otherwise the left side
// is a second polyline. Elements are 1-based; element 0 of the right side's X
// and Y may hold the line's end point.

constexpr int QDN_SIDE_ELEMENTS = 100002;
constexpr int32_t QDN_SIDE_POINT_LIMIT = QDN_SIDE_ELEMENTS - 1;   // 100,001
constexpr int QDN_NAME_BYTES = 20;
constexpr double QDN_NO_HEIGHT = -999999.999;

struct stQdnSide {
    int32_t count;
    int32_t flags[QDN_SIDE_ELEMENTS];
    int32_t padding;
    double distance[QDN_SIDE_ELEMENTS];   // along the line from the start point
    double height[QDN_SIDE_ELEMENTS];
    double x[QDN_SIDE_ELEMENTS];          // northing
    double y[QDN_SIDE_ELEMENTS];          // easting
};
static_assert(sizeof(stQdnSide) == 3600080);

struct stQdnSection {
    int32_t number;
    char name[QDN_NAME_BYTES];
    double chainage;
    double groundHeight;      // QDN_NO_HEIGHT: none
    double planHeight;        // 0: none
    double startX, startY;    // distances are measured from here
    double leftUnitX, leftUnitY;
    double rightUnitX, rightUnitY;
    stQdnSide left;
    stQdnSide right;
};
static_assert(sizeof(stQdnSection) == 7200256);
static_assert(offsetof(stQdnSection, left) + offsetof(stQdnSide, distance) == 400112);
static_assert(offsetof(stQdnSection, right) + offsetof(stQdnSide, y) == 6400240);
