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

#include <algorithm>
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
constexpr double NEAR_UNITS = 0.1;           // paper units
constexpr double NEAR_SLACK = 1e-9;          // rounded tenths compare as tenths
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
    TraceWriter(FILE* out, int32_t layer, bool index, double level, stTraceBounds* bounds)
        : m_out(out), m_layer(layer), m_index(index), m_level(level), m_bounds(bounds)
    {
    }
    void Start() { std::fprintf(m_out, "105,0\n"); }
    void Point(const PaperPoint& p)
    {
        std::fprintf(m_out, "  4,%d,%.1lf,%.1lf\n", m_layer, NoNegativeZero(p.x, 1), NoNegativeZero(p.y, 1));
        m_bounds->Take(p.x, p.y);
    }
    void End()
    {
        std::fprintf(m_out, "  5,%d,%d,%d,%d,%d,%.3lf\n", m_layer, 0, 0, m_index ? 15 : 9, m_index ? 2 : 1,
                     NoNegativeZero(m_level, 3));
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
    stTraceBounds* m_bounds;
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

} // namespace

bool stTraceBounds::OnPaper(int paper) const
{
    double width, height;
    TracePaperSize(paper, &width, &height);
    return !any || (minX >= 0.0 && minY >= 0.0 && maxX <= width && maxY <= height);
}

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
        // No qualifying point: the contour vertices set the origin (a damaged
        // work file is reported by the writer, which then writes nothing).
        CContourPartReader reader;
        double level;
        std::vector<double> xs, ys;
        if (reader.Open(g_ContourTempPath1))
            while (reader.Next(&level, xs, ys))
                for (size_t k = 0; k < xs.size(); ++k) {
                    x = std::min(x, xs[k]);
                    y = std::min(y, ys[k]);
                }
    }
    *X0 = x == big ? 0.0 : x;
    *Y0 = y == big ? 0.0 : y;
}

int WriteTraceMasterFile(double X0, double Y0, int32_t scale, const char* name1, double X1, double Y1,
                         const char* name2, double X2, double Y2, stFileCheck* damage, stTraceBounds* bounds)
{
    if (damage) *damage = stFileCheck{};
    stTraceBounds drawn;
    if (!bounds) bounds = &drawn;
    *bounds = stTraceBounds{};
    if (std::strchr(name1, '"') || std::strchr(name2, '"')) return TRACE_NAME_QUOTED;
    CContourPartReader reader;
    if (!reader.Open(g_ContourTempPath1)) return TRACE_NOT_WRITTEN;
    // Written beside a file of that name, which it replaces only when whole.
    CExportFile file;
    if (!file.Open(g_TraceOutputPath, "wt")) return TRACE_NOT_WRITTEN;
    FILE* out = file.Stream();
    const double unit = 10000.0 / scale;
    auto paper = [&](double X, double Y) { return PaperPoint{Tenth((X - X0) * unit), Tenth((Y - Y0) * unit)}; };
    double width, height;
    TracePaperSize(g_TracePaper, &width, &height);
    std::fprintf(out, "100,0,%c%s%c,%.1lf,%.1lf,%.1lf,%.1lf\n", '"', TracePaperName(g_TracePaper), '"', 0.0, 0.0,
                 width, height);
    std::fprintf(out, "101,0,%c%s%c,%.1lf,%.1lf,%.3lf,%.3lf,0.0,0.0,0.0000\n", '"', TITLE_DRAWING, '"',
                 static_cast<double>(scale), static_cast<double>(scale), NoNegativeZero(X0, 3), NoNegativeZero(Y0, 3));
    std::fprintf(out, "104,0,0,%c%s%c\n", '"', TITLE_LAYER, '"');
    std::fprintf(out, "105,0\n");
    const struct {
        const char* name;
        double X, Y;
    } marks[2] = {{name1, X1, Y1}, {name2, X2, Y2}};
    for (const auto& m : marks) {
        const double x = (m.X - X0) * unit, y = (m.Y - Y0) * unit;
        std::fprintf(out, "53,0,%.1lf,%.1lf,0.0000,14\n", NoNegativeZero(x, 1), NoNegativeZero(y, 1));
        bounds->Take(x, y);
        std::fprintf(out, "30,0,%.1lf,%.1lf,%c%s%c,0.0,0,0,0,0,0,0,0,0,30,20,10,14,1\n", NoNegativeZero(x, 1),
                     NoNegativeZero(y + 2.0, 1), '"', m.name, '"');
    }

    double level;
    std::vector<double> xs, ys;
    std::vector<PaperPoint> pts;
    while (reader.Next(&level, xs, ys)) {
        const bool index = IsIndexContourLevel(level, g_ContourIndexInterval);
        g_TraceLayerCode = index ? TRACE_LAYER_INDEX : TRACE_LAYER_INTERMEDIATE;
        std::fprintf(out, "104,%d,0,%c%s%c\n", g_TraceLayerCode, '"', index ? INDEX_LAYER : INTERMEDIATE_LAYER, '"');
        pts.clear();
        for (size_t k = 0; k < xs.size(); ++k) pts.push_back(paper(xs[k], ys[k]));
        TraceWriter w(out, g_TraceLayerCode, index, level, bounds);
        if (reader.Code() == CONTOUR_CODE_STRAIGHT) {
            for (size_t k = 1; k < pts.size(); ++k) w.Segment(pts[k - 1], pts[k]);
        } else {
            WriteSmoothedPart(w, ThinSmoothedPart(pts));
        }
    }
    // A damaged work file is no drawing: the output is dropped, the file there before stays.
    if (!reader.Check().Sound()) {
        if (damage) *damage = reader.Check();
        return TRACE_WORK_DAMAGED;
    }
    return file.Close() ? TRACE_WRITTEN : TRACE_NOT_WRITTEN;
}
