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
constexpr int ODN_FILE_NAME_BYTES = 31;     // a section's name as read
constexpr int ODN_POINT_NAME_BYTES = 32;

void FormatOdnText(const std::vector<const stOdnStation*>& sections, bool crossShaped, CRouteText* out);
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
// A point whose offset is written with a minus sign (also "-0.000") is a left point.
// A file that ends before a section's "E" line is refused.
bool ParseOdnText(std::string_view text, std::vector<stOdnSectionIn>* out, stFileCheck* why);

// The points of the ".JDN" file's "CROSS" block (their plan positions are not in
// the file: X and Y 0). *cut: the file holds fewer points than its count says.
bool ParseJdnCross(std::string_view text, std::vector<stProfilePoint>* out, bool* cut, stFileCheck* why);

// ---- Section points as random points or CSV ----------------------------------------------

struct stJodnRndOptions {
    bool centreOnly = false;      // "縦断のみ出力"
    bool withCrossings = true;    // "縦断線交点も出力"
    bool csv = false;             // CSV rows instead of random-point lines
};
// Sections placed on no route station (both unit vectors 0) are left out and
// counted in *unplaced; keep says which plan points are written (null: all).
void FormatJodnRnd(const std::vector<const stOdnStation*>& sections, const stProfilePoint* points, int32_t count,
                   const stJodnRndOptions& options, const std::function<bool(double x, double y)>& keep,
                   CRouteText* out, int32_t* unplaced);

// ---- Quick sections ".QDN" -------------------------------------------------------------------
//
// Per record "%d,%d,%d,%.4f,%.4f,%.4f,%.4f,%.4f,%s," (position, left count, right
// count, chainage, ground and plan height, start X and Y, name), one line of
// eight "%.4f," per point index up to the right count (the left side's distance,
// height, X, Y, then the right side's), and "E".

constexpr int QDN_FILE_NAME_BYTES = 19;
constexpr int32_t QDN_FILE_RECORD_LIMIT = 50000;    // records a file may hold

void FormatQdnRecord(const stQdnSection& record, int32_t position, CRouteText* out);
// Each record assembled in buffer and handed to sink (false stops the reading,
// and the text counts as not read). Counts are checked: at most
// QDN_FILE_RECORD_LIMIT records, a right count of 0 to 100,001 and a left count
// of 0 to 100,001 or minus the right count. A record whose "E" line comes before
// its point lines end keeps the points read (its counts shrink to them); a file
// that ends before the last record's "E" line is refused.
bool ParseQdnText(std::string_view text, stQdnSection* buffer, const std::function<bool(const stQdnSection&)>& sink,
                  stFileCheck* why);
