// The plotter drawing of the contour work file: header records, the two
// reference marks, and each contour part thinned and cut into elements.
//
// A straight part gives one three-point element (start, midpoint, end) per
// segment long enough in both halves. A smoothed part is thinned: points within
// 0.1 unit of the last kept one are dropped, and a kept point where the line
// runs straight on (turn within the tolerance) is replaced by the next one,
// never twice in a row; elements hold at most 199 point records and the next
// element repeats the last point.

#include "exchange/TraceMaster.h"

#include "app/DataStore.h"
#include "app/PlaneGeometry.h"
#include "app/TextHelpers.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "exchange/ExportFile.h"
#include "platform/fs/FileStream.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

int32_t g_TraceScale = 500;
double g_TraceTolerance = 1.0;
int32_t g_TracePaper = 0;
char g_TraceOutputPath[MAX_PATH] = "";
int32_t g_TraceLayerCode = TRACE_LAYER_INTERMEDIATE;

namespace {

constexpr const char* PAPER_NAMES[TRACE_PAPERS] = {"A0", "A1", "A2", "A3", "A4", "B4", "AK"};
constexpr double PAPER_SIZES[TRACE_PAPERS][2] = {{8410, 11880}, {5940, 8410}, {4200, 5940}, {2970, 4200},
                                                 {2100, 2970},  {2570, 3640}, {4000, 5000}};
constexpr char TITLE_DRAWING[] = "ＴＮコンタ－図";
constexpr char TITLE_LAYER[] = "自動コンタ－";
constexpr char INDEX_LAYER[] = "計曲線";
constexpr char INTERMEDIATE_LAYER[] = "主曲線";
constexpr int32_t MAX_PART_POINTS = 2000;
constexpr double NEAR_UNITS = 0.1;           // paper units
constexpr double NEAR_SLACK = 1e-9;          // rounded tenths compare as tenths
constexpr double INDEX_FRACTION = 1e-6;
constexpr double TURN_TOLERANCE = 0.001;

struct PaperPoint {
    double x, y;
};

// Rounded to the tenth the file shows, as the text reads back.
double Tenth(double v)
{
    return RoundAsPrinted(v, 1);
}

bool Apart(const PaperPoint& a, const PaperPoint& b)
{
    return std::fabs(a.x - b.x) > NEAR_UNITS + NEAR_SLACK || std::fabs(a.y - b.y) > NEAR_UNITS + NEAR_SLACK;
}

class TraceWriter {
public:
    TraceWriter(FILE* out, int32_t layer, bool index, double level)
        : m_out(out), m_layer(layer), m_index(index), m_level(level)
    {
    }
    void Start() { std::fprintf(m_out, "105,0\n"); }
    void Point(const PaperPoint& p) { std::fprintf(m_out, "  4,%d,%.1lf,%.1lf\n", m_layer, p.x, p.y); }
    void End()
    {
        std::fprintf(m_out, "  5,%d,%d,%d,%d,%d,%.3lf\n", m_layer, 0, 0, m_index ? 15 : 9, m_index ? 2 : 1, m_level);
    }
    // P, midpoint, Q as one element when both halves are long enough.
    void Segment(const PaperPoint& p, const PaperPoint& q)
    {
        const PaperPoint m{(p.x + q.x) / 2.0, (p.y + q.y) / 2.0};
        if (!Apart(m, p) || !Apart(q, m)) return;
        Start();
        Point(p);
        Point(m);
        Point(q);
        End();
    }

private:
    FILE* m_out;
    int32_t m_layer;
    bool m_index;
    double m_level;
};

std::vector<PaperPoint> ThinSmoothedPart(const std::vector<PaperPoint>& pts)
{
    std::vector<PaperPoint> kept;
    if (pts.empty()) return kept;
    kept.push_back(pts[0]);
    size_t removedAt = 0;   // input index of the last removal; 0: none yet
    const size_t n = pts.size();
    for (size_t i = 1; i < n; ++i) {
        const PaperPoint& q = pts[i];
        if (!Apart(q, kept.back())) continue;
        if (i + 1 < n && kept.size() >= 2) {
            const PaperPoint& a = kept[kept.size() - 2];
            const PaperPoint& b = kept.back();
            double angle = 0.0, full = 0.0;
            if (CalcTurnAngle(a.x, a.y, b.x, b.y, q.x, q.y, TURN_TOLERANCE, &angle, &full) == GEO_DONE &&
                180.0 - std::fabs(angle) <= g_TraceTolerance && !(removedAt != 0 && removedAt + 1 == i)) {
                kept.pop_back();
                removedAt = i;
            }
        }
        kept.push_back(q);
    }
    return kept;
}

void WriteSmoothedPart(TraceWriter& w, const std::vector<PaperPoint>& kept)
{
    const size_t n = kept.size();
    if (n == 2) {
        w.Segment(kept[0], kept[1]);
        return;
    }
    if (n < 3) return;
    w.Start();
    int records = 0;
    for (size_t k = 0; k < n; ++k) {
        w.Point(kept[k]);
        if (++records == TRACE_ELEMENT_POINTS && n - 1 - k >= 2) {
            w.End();
            w.Start();
            w.Point(kept[k]);
            records = 1;
        }
    }
    w.End();
}

bool ReadRecord(FILE* in, stContourRec* r) { return std::fread(r, sizeof(*r), 1, in) == 1; }

bool IsIndexLevel(double level)
{
    if (!(g_ContourIndexInterval > 0.0)) return false;
    const double q = std::fabs(level) / g_ContourIndexInterval;
    const double f = q - std::floor(q);
    return f < INDEX_FRACTION || f > 1.0 - INDEX_FRACTION;
}

// A header's point count, or -1 when it is no count a part can have: a count
// that is no whole number is damage too (cut to a whole one, the records after
// it would be read out of step, a point taken for a header).
int32_t PartCount(double count)
{
    if (!(count >= 0.0 && count <= MAX_PART_POINTS) || count != std::trunc(count)) return -1;
    return static_cast<int32_t>(count);
}

} // namespace

const char* TracePaperName(int paper) { return PAPER_NAMES[paper >= 0 && paper < TRACE_PAPERS ? paper : 0]; }

void TracePaperSize(int paper, double* width, double* height)
{
    if (paper < 0 || paper >= TRACE_PAPERS) paper = 0;
    *width = PAPER_SIZES[paper][0];
    *height = PAPER_SIZES[paper][1];
}

void TraceMasterOrigin(double* X0, double* Y0)
{
    const double big = std::numeric_limits<double>::max();
    double x = big, y = big;
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        const stRndPoint& p = g_RndPoints[i];
        if (p.flag1 != 0 || p.flag2 != 0) continue;
        x = std::min(x, p.X);
        y = std::min(y, p.Y);
    }
    if (x == big) {
        // No qualifying point: the contour vertices set the origin.
        FILE* in = kfopen(g_ContourTempPath1, "rb");
        stContourRec r;
        while (in && ReadRecord(in, &r)) {
            const int32_t n = PartCount(r.countOrY);
            if (n < 0) break;
            for (int32_t k = 0; k < n && ReadRecord(in, &r); ++k) {
                const double px = r.levelOrX, py = r.countOrY;   // copies: the record is packed
                x = std::min(x, px);
                y = std::min(y, py);
            }
        }
        if (in) std::fclose(in);
    }
    *X0 = x == big ? 0.0 : x;
    *Y0 = y == big ? 0.0 : y;
}

int WriteTraceMasterFile(double X0, double Y0, int32_t scale, const char* name1, double X1, double Y1,
                         const char* name2, double X2, double Y2)
{
    FILE* in = kfopen(g_ContourTempPath1, "rb");
    if (!in) return -1;
    // Written beside a file of that name, which it replaces only when whole.
    CExportFile file;
    if (!file.Open(g_TraceOutputPath, "wt")) {
        std::fclose(in);
        return -1;
    }
    FILE* out = file.Stream();
    const double unit = 10000.0 / scale;
    auto paper = [&](double X, double Y) { return PaperPoint{Tenth((X - X0) * unit), Tenth((Y - Y0) * unit)}; };
    double width, height;
    TracePaperSize(g_TracePaper, &width, &height);
    std::fprintf(out, "100,0,%c%s%c,%.1lf,%.1lf,%.1lf,%.1lf\n", '"', TracePaperName(g_TracePaper), '"', 0.0, 0.0,
                 width, height);
    std::fprintf(out, "101,0,%c%s%c,%.1lf,%.1lf,%.3lf,%.3lf,0.0,0.0,0.0000\n", '"', TITLE_DRAWING, '"',
                 static_cast<double>(scale), static_cast<double>(scale), X0, Y0);
    std::fprintf(out, "104,0,0,%c%s%c\n", '"', TITLE_LAYER, '"');
    std::fprintf(out, "105,0\n");
    const struct {
        const char* name;
        double X, Y;
    } marks[2] = {{name1, X1, Y1}, {name2, X2, Y2}};
    for (const auto& m : marks) {
        const double x = (m.X - X0) * unit, y = (m.Y - Y0) * unit;
        std::fprintf(out, "53,0,%.1lf,%.1lf,0.0000,14\n", x, y);
        std::fprintf(out, "30,0,%.1lf,%.1lf,%c%s%c,0.0,0,0,0,0,0,0,0,0,30,20,10,14,1\n", x, y + 2.0, '"', m.name, '"');
    }

    stContourRec header;
    std::vector<PaperPoint> pts;
    while (ReadRecord(in, &header)) {
        const int32_t n = PartCount(header.countOrY);
        if (n < 0) break;   // damaged work file: what follows cannot be read as parts
        const double level = header.levelOrX;
        const bool index = IsIndexLevel(level);
        g_TraceLayerCode = index ? TRACE_LAYER_INDEX : TRACE_LAYER_INTERMEDIATE;
        std::fprintf(out, "104,%d,0,%c%s%c\n", g_TraceLayerCode, '"', index ? INDEX_LAYER : INTERMEDIATE_LAYER, '"');
        pts.clear();
        stContourRec r;
        bool complete = true;
        for (int32_t k = 0; k < n; ++k) {
            if (!ReadRecord(in, &r)) {
                complete = false;
                break;
            }
            pts.push_back(paper(r.levelOrX, r.countOrY));
        }
        TraceWriter w(out, g_TraceLayerCode, index, level);
        if (header.code == CONTOUR_CODE_STRAIGHT) {
            for (size_t k = 1; k < pts.size(); ++k) w.Segment(pts[k - 1], pts[k]);
        } else {
            WriteSmoothedPart(w, ThinSmoothedPart(pts));
        }
        if (!complete) break;
    }
    std::fclose(in);
    return file.Close() ? 0 : -1;
}
