#pragma once
// The texts of the computed sections, made and read in memory: the cross-section
// file ".ODN", the longitudinal-section file ".JDN", the section points as
// random-point text or CSV, and the quick-section file ".QDN". No globals, files
// or windows here (SectionFiles.h has those).

#include "alignment/RouteText.h"
#include "sections/SectionRecords.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// ---- Cross sections ".ODN" and the longitudinal section ".JDN" ---------------------------
//
// ".ODN": five lines of 20 asterisks; per station "%3d%-12.12s%12.3f%12.3f%12.3f%3d"
// (index or 0 above 999, name, chainage, ground and plan height, centre flag; a
// further "%3d" 1 for a cross-shaped layout), the left points nearest first as
// "%10.3f%10.3f" with the offset written negative, then the right points, a name
// after a blank when the point carries one, and "E".
// ".JDN": the same header, "%5d" 1 twice, "%-12.12s%12.3f%12.3f%12.3f" per
// station, "E", and with longitudinal points "CROSS", their count and
// "%-12.12s%12.3f%12.3f%12.3f%5d" each, then "E".

constexpr int32_t ODN_HEADER_LINES = 5;
// The reasons of the ".ODN" readers for a file cut in its header or in a section.
inline constexpr char ODN_HEADER_CUT_TEXT[] = "見出しの５行の途中でファイルが終わっています。";
inline constexpr char ODN_CUT_TEXT[] = "断面の終わりの「E」の行の前でファイルが終わっています（途中で切れています）。";
// The longest lines the formats' readers take whole (buffers of 256 bytes).
constexpr size_t ODN_LINE_MAX_BYTES = 254;
constexpr size_t JDN_LINE_MAX_BYTES = 254;
constexpr int ODN_FILE_NAME_BYTES = 31;     // a section's name as read
constexpr int ODN_POINT_NAME_BYTES = 32;

// One point line of a random point file: name, X, Y, height and the flags.
// ground false: z is no height (a section centre no ground lies under); the
// first flag keeps the point out of a TIN.
void RndLine(CRouteText* out, const char* name, double x, double y, double z, bool ground = true);
// A .JDN station's ground height columns. ground false: the centre holds a
// placeholder, no height, and the line has no column to say so: they stay blank.
void JdnGroundHeight(CRouteText* out, double height, bool ground);
void FormatOdnText(const std::vector<const stOdnStation*>& sections, bool crossShaped, CRouteText* out);
// A station whose centre has no ground (OdnCentreHasGround) has its ".JDN"
// ground height columns blank.
void FormatJdnText(const std::vector<const stOdnStation*>& sections, const stProfilePoint* points, int32_t count,
                   CRouteText* out);

struct stOdnPointIn {
    double offset = 0.0, height = 0.0;
    std::string name;             // empty: no name
};
struct stOdnSectionIn {
    std::string name;
    double chainage = 0.0, groundHeight = 0.0, planHeight = 0.0;
    int32_t centreFlag = 0;
    std::vector<stOdnPointIn> left, right;   // nearest the centre first; left offsets <= 0
    int32_t dropped = 0;          // points beyond ODN_SIDE_POINT_LIMIT on a side
};
// The numbers of a station line (chainage 16-27, ground height 28-39, plan
// height 40-51, the centre flag 52-54, blank or left off 0) and of a point line
// (offset 1-10, height 11-20) of a cross-section file, the shared layout of
// every ".ODN" reader: a field that is not one number notes its fault at line.
void ReadOdnStationLine(std::string_view text, int64_t line, double* chainage, double* groundHeight,
                        double* planHeight, int32_t* centreFlag, stNumberFaultAt* fault);
void ReadOdnPointLine(std::string_view text, int64_t line, double* offset, double* height, stNumberFaultAt* fault);
// Whether the point line text with its offset read is a left point: an offset
// below zero or written with a minus sign (also "-0.000", which the writers
// give a left point within half a millimetre of the centre).
bool OdnPointIsLeft(std::string_view text, double offset);

// A point whose offset is written with a minus sign (also "-0.000") is a left point.
// Chainage, heights, offsets and point heights must each be one number; a
// blank or missing centre flag is 0. Refused, the line named: an empty text, a
// line too long, a field that is no number, and a text that ends before a
// section's "E" line.
bool ParseOdnText(std::string_view text, std::vector<stOdnSectionIn>* out, stFileCheck* why);

// The points of the ".JDN" file's "CROSS" block (their plan positions are not in
// the file: X and Y 0). The file must be whole: the header, the two lines after
// it, the station lines (not read) up to an "E" line, and, when anything but
// blank lines follows, the "CROSS" line, the count, exactly that many point
// lines, each field one number, and an "E" line. Anything else is refused with
// its line.
bool ParseJdnCross(std::string_view text, std::vector<stProfilePoint>* out, stFileCheck* why);

// ---- Section points as random points or CSV ----------------------------------------------

struct stJodnRndOptions {
    bool centreOnly = false;      // "縦断のみ出力"
    bool withCrossings = true;    // "縦断線交点も出力"
    bool csv = false;             // CSV rows instead of random-point lines
};
// Sections placed on no route station (both unit vectors 0) are left out and
// counted in *unplaced; keep says which plan points are written (null: all). A
// centre no ground lies under (OdnCentreHasGround) gets the first flag 1 as a
// random point and an empty elevation field as a CSV row.
void FormatJodnRnd(const std::vector<const stOdnStation*>& sections, const stProfilePoint* points, int32_t count,
                   const stJodnRndOptions& options, const std::function<bool(double x, double y)>& keep,
                   CRouteText* out, int32_t* unplaced);

// ---- Quick sections ".QDN" -------------------------------------------------------------------
//
// Per record "%d,%d,%d,%.4f,%.4f,%.4f,%.4f,%.4f,%s," (position, left count, right
// count, chainage, ground and plan height, start X and Y, name with its commas
// written full-width), one line of eight "%.4f," per point index up to the
// right count (the left side's distance, height, X, Y, then the right side's),
// and "E".

constexpr int QDN_FILE_NAME_BYTES = 19;
constexpr size_t QDN_LINE_MAX_BYTES = 508;          // a buffer of 510 bytes
constexpr int32_t QDN_FILE_RECORD_LIMIT = 50000;    // records a file may hold

void FormatQdnRecord(const stQdnSection& record, int32_t position, CRouteText* out);
// Each record assembled in buffer and handed to sink (false stops the reading,
// and the text counts as not read). Counts are checked: at most
// QDN_FILE_RECORD_LIMIT records, a right count of 0 to 100,001 and a left count
// of 0 to the right count (the lines hold no more) or minus the right count.
// Every number field must hold one number and every line end with its comma,
// with no field after it (a decimal comma, "12,5", would leave one); a record
// must have exactly its right count of point lines and then its "E" line. Refused, the line named: an empty text or one without records, a line
// too long, a field that is no number, counts that disagree with the lines, and
// a text that ends before the last record's "E" line.
bool ParseQdnText(std::string_view text, stQdnSection* buffer, const std::function<bool(const stQdnSection&)>& sink,
                  stFileCheck* why);
