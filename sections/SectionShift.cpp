/*
 * Computes a shifted copy of the ground cross sections, stores it in the shift-section block and
 * writes it out as text. Both calculations hand CalcShift a function for one station; it reads the
 * ground block, collects the results in memory and passes them to StoreShiftStations if no station
 * was refused. The text functions walk both blocks side by side through ForEachShiftedStation,
 * taking offsets and heights from the shift block and names, chainages, centres and directions
 * from the ground block. The two blocks are matched by station number alone, so they must describe
 * the same stations when the text is made.
 */
#include "sections/SectionShift.h"

#include "alignment/RouteFiles.h"
#include "alignment/SectionFiles.h"
#include "alignment/SectionText.h"
#include "app/PlaneGeometry.h"
#include "sections/EarthworkStore.h"
#include "sections/SectionRecords.h"
#include "sections/SectionStore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

// Set when a calculation stores at least one station; cleared when it stores none, or when
// SaveOdnSftFiles has written both of its files.
bool g_OdnSftUnsaved = false;

namespace {

// Ground points closer together than this count as one.
constexpr double SEGMENT_TOL = 0.001;
constexpr double CORNER_ACROSS = 0.7;     // times |shift|: how far a corner may lie beside its ground point
constexpr double CORNER_REACH = 1.5;      // times |shift|: how far in height and distance
// Half the length of the upright line that sections are cut with; it stands in for an endless
// vertical.
constexpr double VERTICAL_REACH = 99999.0;
constexpr double ROW_MIN_OFFSET = 0.001;  // rows nearer the centre are not saved to ".ODN"
constexpr int ROOM_MARGIN = 10;           // a record gets a continuation when its rows come this near its end

// One station's result, held outside the blocks until all stations have been computed.
struct stShiftStation {
    double centreHeight = 0.0;
    stShiftSide left, right;
    int32_t extraRecords = 0;
};

double Dist(double x1, double y1, double x2, double y2) { return std::hypot(x2 - x1, y2 - y1); }

// Continuation records a shifted station takes for its fuller side.
int32_t ShiftExtraRecords(size_t rows)
{
    // 245 rows give 255 / 256 = 0 continuation records, 246 give 256 / 256 = 1. The result always
    // has room for the rows, as one record holds rows up to 255.
    return static_cast<int32_t>((rows + ROOM_MARGIN) / ODN_ROWS_PER_RECORD);
}

// Copies one side's offsets and heights, centre outward. A count larger than the station's records
// can hold is cut to what they hold, so no other station's rows are read.
std::vector<stShiftPoint> SideRows(const stOdnStation* s, bool left)
{
    const int32_t count = OdnRowsHeld(s, left ? s->leftCount : s->rightCount);
    std::vector<stShiftPoint> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int32_t r = 1; r <= count; ++r) {
        const stOdnPoint* p = OdnRow(s, r);
        rows.push_back(left ? stShiftPoint{p->leftOffset, p->leftHeight} : stShiftPoint{p->rightOffset, p->rightHeight});
    }
    return rows;
}

// The cross-section stations 1..n that lie inside the block, stopping at the
// first that does not (a shift record must sit at its station's number).
std::vector<const stOdnStation*> GroundStations(void* block)
{
    std::vector<const stOdnStation*> out;
    // Continuation records take up capacity too, so they are taken off before the number of
    // stations is limited. The pointers returned lead into the block and hold only while the
    // caller keeps it locked.
    const int32_t found = std::min(g_OdnCount, g_OdnCapacity - g_OdnExtraRecords);
    if (found < 1) return out;
    const COdnIndex index(block, found);
    for (int32_t b = 1; b <= found; ++b) {
        const stOdnStation* s = index.Station(b);
        if (!s) break;
        out.push_back(s);
    }
    return out;
}

// Writes the shifted stations into the shift-section block from record 1 on,
// after giving it room for all of them.
bool StoreShiftStations(const std::vector<stShiftStation>& stations)
{
    // Starts at 1 because record 0 holds no station. Three stations, one of them with a
    // continuation record, need 1 + 2 + 1 + 1 = 5 records.
    int64_t records = 1;
    int64_t extra = 0;
    for (const stShiftStation& s : stations) {
        records += 1 + s.extraRecords;
        extra += s.extraRecords;
    }
    // Tested before the sum is narrowed to 32 bits for the capacity below.
    if (records > INT32_MAX) return false;
    // The capacity never shrinks here and is at least that of the cross-section block.
    const int32_t want = std::max<int32_t>({g_OdnSftCapacity, g_OdnCapacity, static_cast<int32_t>(records)});
    if (want != g_OdnSftCapacity || !g_OdnSftBlockMem) {
        g_OdnSftCapacity = want;
        if (ResizeOdnSftBlocks() != 0) return false;
    }
    COdnBlockLock lock(g_OdnSftBlockMem);
    if (!lock.Block()) return false;
    auto* base = static_cast<uint8_t*>(lock.Block());
    int64_t record = 1;
    for (const stShiftStation& s : stations) {
        uint8_t* at = base + ODN_SFT_RECORD_BYTES * static_cast<size_t>(record);
        // Clears the station with its continuation records, so that nothing of an earlier shift
        // remains in the fields not set below, such as the marks and plan positions.
        std::memset(at, 0, ODN_SFT_RECORD_BYTES * static_cast<size_t>(1 + s.extraRecords));
        auto* h = reinterpret_cast<stOdnSftStation*>(at);
        h->leftCount = static_cast<int32_t>(s.left.rows.size());
        h->rightCount = static_cast<int32_t>(s.right.rows.size());
        h->extraRecords = s.extraRecords;
        h->centreHeight = s.centreHeight;
        for (size_t r = 0; r < s.left.rows.size(); ++r) {
            // Row 0 belongs to the centre, so element r of the vector goes to row r + 1.
            stOdnSftPoint* p = OdnSftRow(h, static_cast<int32_t>(r + 1));
            p->leftOffset = s.left.rows[r].offset;
            p->leftHeight = s.left.rows[r].height;
        }
        for (size_t r = 0; r < s.right.rows.size(); ++r) {
            stOdnSftPoint* p = OdnSftRow(h, static_cast<int32_t>(r + 1));
            p->rightOffset = s.right.rows[r].offset;
            p->rightHeight = s.right.rows[r].height;
        }
        record += 1 + s.extraRecords;
    }
    // Set last: a return before this point leaves the count and the extra records of the previous
    // shift.
    g_OdnSftCount = static_cast<int32_t>(stations.size());
    g_OdnSftExtra = static_cast<int32_t>(extra);
    g_OdnSftUnsaved = !stations.empty();
    return true;
}

// make(s, j, &out) shifts station j; false refuses it, and nothing is stored.
template <typename MakeStation>
bool CalcShift(MakeStation make)
{
    // The results are complete copies, so the ground block can be unlocked before the shift block
    // is resized and written. Without any ground station an empty list is stored, which sets the
    // shift count to 0.
    std::vector<stShiftStation> stations;
    {
        COdnBlockLock lock(g_OdnBlockMem);
        if (!lock.Block()) return false;
        const std::vector<const stOdnStation*> ground = GroundStations(lock.Block());
        stations.resize(ground.size());
        for (size_t i = 0; i < ground.size(); ++i)
            if (!make(ground[i], static_cast<int32_t>(i + 1), &stations[i])) return false;
    }
    return StoreShiftStations(stations);
}

// Stations of both blocks in pairs, while both hold them.
template <typename Visit>
bool ForEachShiftedStation(Visit visit)
{
    COdnBlockLock ground(g_OdnBlockMem);
    COdnBlockLock shifted(g_OdnSftBlockMem);
    if (!ground.Block() || !shifted.Block()) return false;
    const std::vector<const stOdnStation*> stations = GroundStations(ground.Block());
    // Limits the walk to stations present in both blocks. False means that a block could not be
    // locked; having no pair at all is still true, and the texts then hold just their fixed lines.
    const int32_t found = std::min<int32_t>(static_cast<int32_t>(stations.size()),
                                            std::min(g_OdnSftCount, g_OdnSftCapacity - g_OdnSftExtra));
    if (found < 1) return true;
    const COdn_PIndex index(shifted.Block(), found);
    for (int32_t i = 1; i <= found; ++i) {
        stOdnSftStation* s = index.Station(i);
        if (!s) break;
        visit(i, stations[static_cast<size_t>(i - 1)], s);
    }
    return true;
}

int32_t SftRows(stOdnSftStation* s, bool left)
{
    return OdnSftRowsHeld(s, left ? s->leftCount : s->rightCount);
}

// A name that fills its field has no terminating zero, so the length is bounded by the field.
std::string NameOf(const stOdnStation* s) { return std::string(s->name, strnlen(s->name, ODN_NAME_BYTES)); }

void AsteriskLines(CRouteText* out)
{
    for (int i = 0; i < 5; ++i) out->Raw("********************\r\n");
}

} // namespace

// Moves each ground segment sideways by the shift and joins neighbours where their lines cross.
// Corners that stray too far from their ground point, or that do not lead further outward, are
// dropped, and the line is cut or extended to end at the offset of the last ground point. A
// positive shift goes down, and no height falls below datum.
stShiftSide ShiftSideParallel(bool left, double centreHeight, const std::vector<stShiftPoint>& ground, double shift,
                              double datum)
{
    // The ground from the centre outward; a point on top of the one before it
    // makes no segment and is passed over.
    std::vector<stShiftPoint> P{{0.0, centreHeight}};
    for (const stShiftPoint& g : ground)
        if (!ArePointsCoincident(P.back().offset, P.back().height, g.offset, g.height, SEGMENT_TOL)) P.push_back(g);
    const size_t M = P.size() - 1;
    stShiftSide side;
    // Stands when the side has no segment; otherwise the first moved segment replaces it.
    side.startHeight = std::max(centreHeight - shift, datum);
    if (M == 0) return side;

    // Left offsets fall and right offsets rise away from the centre, so "further out" depends on
    // the side.
    const auto further = [left](double a, double b) { return left ? a < b : a > b; };
    // The left side is run through in the opposite direction, so the sign turns to keep the shift
    // on the same side of the ground.
    const double sideShift = left ? -shift : shift;
    const double reach = std::fabs(shift);
    // Before the first row the line starts at offset 0 at startHeight, so the first row too must
    // lie beyond the centre.
    const auto last = [&side]() { return side.rows.empty() ? stShiftPoint{0.0, side.startHeight} : side.rows.back(); };
    const auto beforeLast = [&side]() {
        return side.rows.size() < 2 ? stShiftPoint{0.0, side.startHeight} : side.rows[side.rows.size() - 2];
    };
    const auto moved = [&](size_t k, double* x1, double* y1, double* x2, double* y2) {
        OffsetSegment(P[k - 1].offset, P[k - 1].height, P[k].offset, P[k].height, sideShift, SEGMENT_TOL, x1, y1, x2,
                      y2);
    };
    const stShiftPoint PM = P[M];
    for (size_t k = 1; k <= M; ++k) {
        double ax, ay, bx, by;
        moved(k, &ax, &ay, &bx, &by);
        if (k == 1) side.startHeight = std::max(ay, datum);
        double vx = bx, vy = by;
        bool valid = true;
        // The last segment has no neighbour to cross; its moved end point is taken as it is.
        if (k < M) {
            double cx, cy, dx, dy;
            moved(k + 1, &cx, &cy, &dx, &dy);
            const stShiftPoint& p = P[k];
            // Nearly parallel neighbours can cross far away, hence the limits. With a shift of 2 a
            // corner may lie at most 1.4 beside its ground point and 3 above or below it, within 3
            // of both segment ends that meet there, and for a positive shift not above the ground
            // point. The crossing must succeed first, as the other tests use its result.
            valid = IntersectLines(ax, ay, bx, by, cx, cy, dx, dy, &vx, &vy) == GEO_DONE &&
                    std::fabs(vx - p.offset) <= CORNER_ACROSS * reach &&
                    std::fabs(vy - p.height) <= CORNER_REACH * reach &&
                    (shift > 0 ? vy <= p.height : shift < 0 ? vy >= p.height : true) &&
                    Dist(vx, vy, p.offset, p.height) <= CORNER_REACH * reach &&
                    Dist(vx, vy, bx, by) <= CORNER_REACH * reach && Dist(vx, vy, cx, cy) <= CORNER_REACH * reach;
        }
        // Raised to datum only after the tests, which judge the corner where the lines really
        // cross.
        vy = std::max(vy, datum);
        // Keeps the offsets strictly growing outward; a corner that folds back is skipped.
        if (valid && further(vx, last().offset)) side.rows.push_back({vx, vy});
        // The line has passed the last ground point, so its final piece is cut there and the
        // remaining segments are not needed. With rows (8, 4) and (12, 2) and the last ground
        // point at 10, the end becomes (10, 3).
        if (!side.rows.empty() && further(last().offset, PM.offset)) {
            const stShiftPoint a = beforeLast(), b = last();
            double x, y;
            if (IntersectLines(a.offset, a.height, b.offset, b.height, PM.offset, -VERTICAL_REACH, PM.offset,
                               VERTICAL_REACH, &x, &y) == GEO_DONE) {
                side.rows.back() = {x, y};
                break;
            }
        }
    }
    // A line that ends short is carried on level: from (9.4, 3) with the last ground point at 10
    // it gets the row (10, 3).
    if (further(PM.offset, last().offset)) side.rows.push_back({PM.offset, last().height});
    return side;
}

// With two or more rows on each side the centre lies on the straight line between the two first
// rows: (-2, 8) and (3, 9) give 8.4 at offset 0. Otherwise the start height of a side with ground
// is used, the right one first, and without ground on either side the centre is simply lowered,
// down to datum at most.
double ShiftCentreHeight(const stShiftSide& left, const stShiftSide& right, bool leftHasGround, bool rightHasGround,
                         double centreHeight, double shift, double datum)
{
    if (left.rows.size() >= 2 && right.rows.size() >= 2) {
        const stShiftPoint a = left.rows[0], b = right.rows[0];
        double x, y;
        if (IntersectLines(a.offset, a.height, b.offset, b.height, 0.0, -VERTICAL_REACH * 10, 0.0,
                           VERTICAL_REACH * 10, &x, &y) == GEO_DONE)
            return y;
        // Used when the line between the first rows could not be crossed with the vertical.
        return (left.startHeight + right.startHeight) / 2;
    }
    if (rightHasGround) return right.startHeight;
    if (leftHasGround) return left.startHeight;
    return std::max(centreHeight - shift, datum);
}

// On false, refused holds the name of the station that stopped the calculation, or is empty when a
// block could not be locked or resized. It may be null.
bool CalcOdnShiftParallel(double shift, double datum, std::string* refused)
{
    if (refused) refused->clear();
    return CalcShift([&](const stOdnStation* s, int32_t j, stShiftStation* out) {
        const std::vector<stShiftPoint> left = SideRows(s, true), right = SideRows(s, false);
        // A centre without ground holds a placeholder, no ground: the line
        // starts on the ground joined straight across it from the first point
        // either side, as the earthwork takes it. With points on one side only
        // there is no ground that side's line could start from.
        double centre = s->groundHeight;
        const bool hasCentre = DoryoCentreGroundHeight(s, &centre);
        if (!hasCentre && (!left.empty() || !right.empty())) {
            if (refused) *refused = DoryoStationName(s, j);
            return false;
        }
        out->left = ShiftSideParallel(true, centre, left, shift, datum);
        out->right = ShiftSideParallel(false, centre, right, shift, datum);
        // Without a point either side a placeholder stays as it is.
        out->centreHeight = hasCentre ? ShiftCentreHeight(out->left, out->right, !left.empty(), !right.empty(), centre,
                                                          shift, datum)
                                      : s->groundHeight;
        // Counted from the shifted rows, whose number can differ from that of the ground points.
        out->extraRecords = ShiftExtraRecords(std::max(out->left.rows.size(), out->right.rows.size()));
        return true;
    });
}

// Lowers heights straight down and keeps every offset, so rows are neither dropped nor added. With
// a shift of 2 and a datum of 5, height 10 becomes 8 and height 6 becomes 5.
bool CalcOdnShiftDown(double shift, double datum)
{
    return CalcShift([&](const stOdnStation* s, int32_t, stShiftStation* out) {
        // A centre without ground is lowered from the ground joined across it;
        // with a side empty there is none: its placeholder stays as it is, no
        // height to lower, and its files and the window say so.
        double centre = s->groundHeight;
        out->centreHeight = DoryoCentreGroundHeight(s, &centre) ? std::max(centre - shift, datum) : s->groundHeight;
        for (bool left : {true, false}) {
            stShiftSide& side = left ? out->left : out->right;
            side.rows = SideRows(s, left);
            for (stShiftPoint& p : side.rows) p.height = std::max(p.height - shift, datum);
        }
        // The number of rows is unchanged, so the ground station's continuation records are taken
        // over. A negative number has already made SideRows return no rows and is stored as 0.
        out->extraRecords = std::max(s->extraRecords, 0);
        return true;
    });
}

// Fills both texts in one walk. The ".ODN" gets a header line, the point rows and an end mark for
// each station; the ".JDN" gets one line per station and a single end mark after the last.
bool FormatOdnSftTexts(CRouteText* odn, CRouteText* jdn)
{
    AsteriskLines(odn);
    AsteriskLines(jdn);
    jdn->Raw("    1\r\n    1\r\n");
    const bool locked = ForEachShiftedStation([&](int32_t i, const stOdnStation* s, stOdnSftStation* t) {
        const std::string name = NameOf(s);
        for (CRouteText* out : {odn, jdn}) out->Record(i, name);
        // Numbers up to 999 are written as they are, larger ones as 0.
        odn->Int(i >= 1000 ? 0 : i, 3, "番号");
        // A centre without ground shifted a placeholder, no height: the ".ODN"
        // carries the centre flag that says so, the ".JDN" line has no such
        // column and leaves the height blank.
        const bool ground = OdnCentreHasGround(*s);
        for (CRouteText* out : {odn, jdn}) {
            out->Name(name.c_str(), 12);
            out->Fixed(s->chainage, 12, 3, "追加距離");
            // For the ".ODN" the last argument is true whatever the ground, as its centre flag
            // follows further on in the line.
            JdnGroundHeight(out, t->centreHeight, ground || out == odn);
            out->Fixed(s->planHeight, 12, 3, "計画高");
        }
        odn->Int(s->centreFlag, 3, "中心の区分");
        odn->Eol();
        jdn->Eol();
        for (bool left : {true, false}) {
            const int32_t rows = SftRows(t, left);
            for (int32_t r = 1; r <= rows; ++r) {
                const stOdnSftPoint* p = OdnSftRow(t, r);
                const double offset = left ? p->leftOffset : p->rightOffset;
                if (std::fabs(offset) < ROW_MIN_OFFSET) continue;
                if (left) odn->LeftOffset(offset, 10, 3, "横断点の距離");
                else odn->Fixed(offset, 10, 3, "横断点の距離");
                odn->Fixed(left ? p->leftHeight : p->rightHeight, 10, 3, "横断点の標高");
                odn->Eol();
            }
        }
        odn->Raw("E\r\n");
    });
    jdn->Raw("E\r\n");
    return locked;
}

// Positions are worked out from the ground station's centre and unit vectors, because a
// calculation leaves the plan positions in the shift rows at 0. Rows close to the centre are
// written here as well.
bool FormatOdnSftRandom(CRouteText* rnd)
{
    AsteriskLines(rnd);
    return ForEachShiftedStation([&](int32_t i, const stOdnStation* s, stOdnSftStation* t) {
        const std::string name = NameOf(s);
        rnd->Record(i, name);
        RndLine(rnd, name.c_str(), s->centreX, s->centreY, t->centreHeight, OdnCentreHasGround(*s));
        for (bool left : {true, false}) {
            const double ux = left ? s->leftUnitX : s->rightUnitX, uy = left ? s->leftUnitY : s->rightUnitY;
            const int32_t rows = SftRows(t, left);
            for (int32_t r = 1; r <= rows; ++r) {
                const stOdnSftPoint* p = OdnSftRow(t, r);
                // The unit vector already points to the side, so the distance goes in without its
                // sign.
                const double d = std::fabs(left ? p->leftOffset : p->rightOffset);
                RndLine(rnd, "", s->centreX + d * ux, s->centreY + d * uy, left ? p->leftHeight : p->rightHeight);
            }
        }
    });
}

int SaveOdnSftFiles(const char* path)
{
    CRouteText odn, jdn;
    if (!FormatOdnSftTexts(&odn, &jdn)) return -1;
    // The ".JDN" is not tried when the ".ODN" fails. If either fails the result is -1 and the
    // sections still count as unsaved, even with the ".ODN" already written.
    const bool written = WriteRouteText(RouteCompanion(path, ".ODN").c_str(), odn, ODN_FILE_MAX_BYTES) &&
                         WriteRouteText(RouteCompanion(path, ".JDN").c_str(), jdn, JDN_FILE_MAX_BYTES);
    if (written) g_OdnSftUnsaved = false;
    return written ? 0 : -1;
}

// An export does not count as saving: g_OdnSftUnsaved stays as it is.
int ExportOdnSftRandom(const char* path)
{
    CRouteText rnd;
    if (!FormatOdnSftRandom(&rnd)) return -1;
    return WriteRouteText(path, rnd) ? 0 : -1;
}
