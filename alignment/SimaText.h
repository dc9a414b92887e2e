#pragma once
// SIMA texts of the alignment, made and read in memory: the longitudinal and
// cross sections (H and I records), the route (coordinates A01, lines F00 with
// points B01, chainages B03 and curve records C01, C02, C04, C99), and the route
// read back into IPs, stations, main points and the file's points. Records are
// comma-separated and their code is the first field; every line ends with a
// comma; a comma in a name is written full-width. No globals, files or windows
// here (SimaFiles.h has those).

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "alignment/MainPoints.h"
#include "alignment/RouteText.h"
#include "sections/SectionRecords.h"

#include <string>
#include <string_view>
#include <vector>

// ---- Writing ------------------------------------------------------------------------------

void FormatJdnSima(const std::vector<const stOdnStation*>& sections, CRouteText* out);
// Left points from the outermost in, with negative offsets, then the right points.
void FormatOdnSima(const std::vector<const stOdnStation*>& sections, CRouteText* out);

// The texts the route writer takes from the string table.
struct stSimaTexts {
    std::string coordinates;   // "Z00,/ 座標 /,\n"
    std::string ipLine;        // "Z00,/ ＩＰ線 /,\n"
    std::string mainLine;      // "Z00,/ 主要線 /,\n"
    std::string centreLine;    // "Z00,/ 中心線 /,\n"
    std::string leftLine;      // "Z00,/ 幅杭線 左/,\n"
    std::string leftHeader;    // "F00, %d, %d, ハバヒダリ,%d,\n"
    std::string rightLine;     // "Z00,/ 幅杭線 右/,\n"
    std::string rightHeader;   // "F00, %d, %d, ハバミギ,%d,\n"
    std::string leftStake;     // "ハバL"
    std::string rightStake;    // "ハバR"
};

// The route: every IP and station point numbered in an A01 block (simaNo of the
// IPs and the three point numbers of the stations are set), then the IP line,
// the main-point line with curve records, the centre line with chainages and the
// two width-stake lines. ips and stations are 1-based.
void FormatRouteSima(stIpPoint* ips, int32_t ipCount, stRsnStation* stations, int32_t stationCount,
                     const stSimaTexts& texts, CRouteText* out);

// ---- Reading a route --------------------------------------------------------------------------

constexpr int32_t SIMA_IP_LIMIT = 499;
constexpr int SIMA_POINT_NAME_BYTES = 8;

struct stSimaPoint {
    int32_t number = 0;
    char name[SIMA_POINT_NAME_BYTES + 1] = {};
    double x = 0.0, y = 0.0, z = 0.0;
};

struct stSimaRoute {
    std::vector<stSimaPoint> points;          // the A01 points in file order
    std::vector<stIpPoint> ips;               // input fields and simaFileNo
    std::vector<stMainPoint> mainPoints;
    std::vector<stRsnStation> stations;       // first kind 1, last kind 11
    bool hasStartChainage = false;
    double startChainage = 0.0;               // F03
    int32_t stakesPastStations = 0;           // width stakes with no station left to take them
    // Lines passed over: an F00 line of a route type not known and the records
    // of its block, and B01 records of a point the file does not hold.
    int32_t linesPassedOver = 0;
    int64_t firstPassedOver = 0;              // 1-based line of the first of them
};

// The longest line the format's reader takes whole (a buffer of 256 bytes).
constexpr size_t SIMA_LINE_MAX_BYTES = 254;

// Every number a record read holds must be one number: X and Y of an A01 line
// (an empty or missing height is 0, an empty point number keeps the one
// before), the point number of B01 and C04 (empty: no point), the chainages of
// B03, B04 and F03, the radii and parameters of C01 and C02; and none of these
// records may hold a field past its layout (names are written with full-width
// commas, so a field more is a decimal comma). The route type of an F00 line
// is its last field holding anything; a route whose type is a number other
// than 1 to 5 is passed over, and so is a B01 record of no point the file holds
// on an IP or main-point line: both counted in linesPassedOver. Refused, the
// line named: an empty text, a line too long, a field that is no number (the
// route type too), a station or width stake of no point (later stakes would
// move to other stations; a stake past the last station is counted with
// stakesPastStations), and a text that ends inside an A00 or F00 block
// (before its A99 or F99).
bool ParseRouteSima(std::string_view text, stSimaRoute* out, stFileCheck* why);
