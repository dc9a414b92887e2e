// Contour lines against two outside contourers: matplotlib's tricontour on the
// same triangles (exact: every vertex within 1e-6 m, up to order and direction,
// after joining the pieces a walk leaves), and gdal_contour on a raster whose
// pixel centres make the TIN (the vertices on the sides between pixel centres
// agree within 0.001 m both ways). The tools come from python3-matplotlib and
// gdal-bin (scripts/setup-deps.sh); a missing tool fails the test. And the lines
// of a TIN made from points in random order (read through the TIN's memory
// order) against those of the same points in survey order.

#include "app/DocumentFiles.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "contour/ContourFiles.h"
#include "contour/ContourState.h"
#include "contour/ContourTrace.h"
#include "platform/testkit/HeadlessUi.h"
#include "tests/contour/ContourTestTin.h"
#include "tests/support/DocumentArrays.h"
#include "tests/support/OutsideTools.h"
#include "tests/support/TestSupport.h"
#include "tests/tin/TinTestData.h"
#include "platform/fs/SaveSet.h"
#include "tin/Tin.h"
#include "tin/TinOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Runs a program found on the PATH with its standard output into outPath; its
// exit status, or -1 when it could not be started.
int RunTool(const std::vector<std::string>& argv, const std::string& outPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

using LinesByLevel = std::map<double, std::vector<ContourLine>>;

// Traces every level with the document's tracer and writes it as straight parts;
// the parts read back from the files, joined per level.
LinesByLevel OurLines(const std::vector<double>& levels, const TestTempDir& dir)
{
    EXPECT_EQ(AllocContourTraceBuffers(), 0);
    CContourWorkFiles files;
    const double leading[4] = {levels.front(), levels.back(), 1, 5};
    EXPECT_TRUE(files.Open(dir.File("kez1").c_str(), dir.File("kez2").c_str(), false, leading));
    for (const double h : levels) {
        EXPECT_EQ(TraceContourLevel(h), 0);
        EXPECT_FALSE(WriteContourLevel(files, CONTOUR_METHOD_LINES, h).fileFailed);
    }
    EXPECT_TRUE(files.Close());
    FreeContourTraceBuffers();
    const ContourFilesRead read = ReadContourFiles(ReadFileBytes(dir.File("kez1")), ReadFileBytes(dir.File("kez2")));
    EXPECT_TRUE(read.sound) << read.problem;
    LinesByLevel lines;
    for (const ContourPartRead& part : read.parts) {
        EXPECT_EQ(part.code, CONTOUR_CODE_STRAIGHT);
        lines[part.level].push_back(part.points);
    }
    for (auto& [level, l] : lines) l = JoinLines(l);
    return lines;
}

// ---- matplotlib ----------------------------------------------------------------------------

constexpr const char* TRICONTOUR_SCRIPT = R"(import sys
import matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
import matplotlib.tri as mtri
lines = open(sys.argv[1]).read().split('\n')
n, m, k = map(int, lines[0].split())
pts = [list(map(float, l.split())) for l in lines[1:1 + n]]
tris = [list(map(int, l.split())) for l in lines[1 + n:1 + n + m]]
levels = [float(l) for l in lines[1 + n + m:1 + n + m + k]]
t = mtri.Triangulation([p[0] for p in pts], [p[1] for p in pts], tris)
cs = plt.tricontour(t, [p[2] for p in pts], levels=levels)
for level, segs in zip(cs.levels, cs.allsegs):
    for s in segs:
        print('L %r %d' % (float(level), len(s)))
        for p in s:
            print('%r %r' % (float(p[0]), float(p[1])))
)";

LinesByLevel ReadPrintedLines(const std::string& path)
{
    LinesByLevel lines;
    std::istringstream in(ReadFileBytes(path));
    std::string tag;
    double level = 0;
    size_t count = 0;
    while (in >> tag >> level >> count) {
        ContourLine l(count);
        for (auto& p : l) in >> p[0] >> p[1];
        lines[level].push_back(l);
    }
    return lines;
}

// ---- gdal_contour ----------------------------------------------------------------------------

struct GridSpec {
    int cols, rows;
    double xll, yll, cell;
    double Easting(int c) const { return xll + (c + 0.5) * cell; }
    double Northing(int r) const { return yll + (rows - r - 0.5) * cell; }   // row 0 at the top
};

// Vertices of gdal's CSV output (WKT LINESTRING, then ID and the level) by level.
std::map<double, std::vector<std::array<double, 2>>> ReadGdalVertices(const std::string& path)
{
    std::map<double, std::vector<std::array<double, 2>>> out;
    std::istringstream in(ReadFileBytes(path));
    std::string row;
    std::getline(in, row);   // header
    while (std::getline(in, row)) {
        const size_t open = row.find('('), close = row.find(')');
        const size_t last = row.rfind(',');
        if (open == std::string::npos || close == std::string::npos || last == std::string::npos) continue;
        const double level = std::stod(row.substr(last + 1));
        std::stringstream coords(row.substr(open + 1, close - open - 1));
        std::string pair;
        while (std::getline(coords, pair, ',')) {
            std::stringstream xy(pair);
            double e = 0, n = 0;
            xy >> e >> n;
            out[level].push_back({n, e});   // as X (northing), Y (easting)
        }
    }
    return out;
}

// The vertices that lie on a side between two neighbouring pixel centres.
bool OnPixelSide(const GridSpec& g, const std::array<double, 2>& v)
{
    auto index = [&](double value, double origin, int count, bool* on, double* frac) {
        const double f = (value - origin) / g.cell - 0.5;
        const double k = std::round(f);
        *on = std::fabs(f - k) < 1e-7 && k >= 0 && k < count;
        *frac = f;
    };
    bool onColumn = false, onRow = false;
    double fc = 0, fr = 0;
    index(v[1], g.xll, g.cols, &onColumn, &fc);
    index(v[0], g.yll, g.rows, &onRow, &fr);
    const bool betweenRows = fr > 0 && fr < g.rows - 1;
    const bool betweenColumns = fc > 0 && fc < g.cols - 1;
    return (onColumn && !onRow && betweenRows) || (onRow && !onColumn && betweenColumns);
}

bool HasNear(const std::vector<std::array<double, 2>>& set, const std::array<double, 2>& v, double tolerance)
{
    for (const auto& p : set)
        if (std::hypot(p[0] - v[0], p[1] - v[1]) <= tolerance) return true;
    return false;
}

} // namespace

TEST(ContourReference, LinesEqualMatplotlibTricontourOnARandomTin)
{
    HeadlessUi ui;
    TestTempDir dir;
    ResetDocumentArrays();
    LoadDocument(SquareOutline(100), UniformSites(400, 0.5, 99.5, 22));
    PrepareOutline();
    g_TriEditMode = TRI_EDIT_QUIET;
    CalcTin();
    g_TriEditMode = 0;
    ASSERT_EQ(g_TriValid, -1);
    std::mt19937 random(5);
    std::uniform_real_distribution<double> noise(-0.4, 0.4);
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        stRndPoint& p = g_RndPoints[k];
        p.Z = 20 + 6 * std::sin(p.X / 17) + 5 * std::cos(p.Y / 13) + 0.0004 * p.X * p.Y + noise(random);
    }
    std::vector<double> levels;
    for (double h = 10; h <= 32; h += 1) levels.push_back(h);
    for (int32_t k = 1; k <= g_RndCount; ++k)
        for (double h : levels) ASSERT_NE(g_RndPoints[k].Z, h);

    const auto triangles = TriangleSet();
    std::ostringstream input;
    input.precision(17);
    input << g_RndCount << ' ' << triangles.size() << ' ' << levels.size() << '\n';
    for (int32_t k = 1; k <= g_RndCount; ++k)
        input << g_RndPoints[k].X << ' ' << g_RndPoints[k].Y << ' ' << g_RndPoints[k].Z << '\n';
    for (const auto& t : triangles) input << t[0] - 1 << ' ' << t[1] - 1 << ' ' << t[2] - 1 << '\n';
    for (double h : levels) input << h << '\n';
    ASSERT_TRUE(WriteFileBytes(dir.File("tin.txt"), input.str()));
    ASSERT_TRUE(WriteFileBytes(dir.File("tricontour.py"), TRICONTOUR_SCRIPT));
    ASSERT_TRUE(PythonModules({"matplotlib"}));
    ASSERT_EQ(RunTool({SYSTEM_PYTHON, dir.File("tricontour.py"), dir.File("tin.txt")}, dir.File("lines.txt")), 0)
        << "matplotlib's tricontour failed";

    const LinesByLevel theirs = ReadPrintedLines(dir.File("lines.txt"));
    const LinesByLevel ours = OurLines(levels, dir);
    size_t compared = 0;
    for (double h : levels) {
        SCOPED_TRACE(h);
        const auto t = theirs.find(h);
        const auto o = ours.find(h);
        const size_t theirCount = t == theirs.end() ? 0 : t->second.size();
        ASSERT_EQ(o == ours.end() ? 0 : o->second.size(), theirCount);
        for (size_t i = 0; i < theirCount; ++i) {
            bool found = false;
            for (const ContourLine& mine : o->second) found = found || SameLine(mine, t->second[i], 1e-6);
            EXPECT_TRUE(found) << "line " << i << " of " << t->second[i].size() << " points";
            ++compared;
        }
    }
    EXPECT_GT(compared, 20u);
    FreeDocumentArrays();
    g_RndCount = g_TriLineCount = 0;
}

TEST(ContourReference, VerticesOnPixelSidesAgreeWithGdalContour)
{
    TestTempDir dir;
    const GridSpec g{37, 29, 1000.0, 2000.0, 2.5};
    auto height = [](double e, double n) {
        return 50 + 4 * std::sin((e - 1000) / 13.0) + 3 * std::cos((n - 2000) / 9.0) + 0.05 * (e - 1000) + 0.123;
    };
    // The grid as gdal reads it, and the same values at the pixel centres as a TIN.
    std::vector<TinPoint> points;
    std::ostringstream asc;
    asc.precision(17);
    asc << "ncols " << g.cols << "\nnrows " << g.rows << "\nxllcorner " << g.xll << "\nyllcorner " << g.yll
        << "\ncellsize " << g.cell << "\nNODATA_value -9999\n";
    for (int r = 0; r < g.rows; ++r) {
        for (int c = 0; c < g.cols; ++c) {
            const double z = height(g.Easting(c), g.Northing(r));
            ASSERT_NE(z, std::round(z));
            asc << (c ? " " : "") << z;
            points.push_back({g.Northing(r), g.Easting(c), z});
        }
        asc << '\n';
    }
    ASSERT_TRUE(WriteFileBytes(dir.File("grid.asc"), asc.str()));
    std::vector<TinTriangle> triangles;
    auto id = [&](int r, int c) { return static_cast<int32_t>(r * g.cols + c + 1); };
    for (int r = 0; r + 1 < g.rows; ++r) {
        for (int c = 0; c + 1 < g.cols; ++c) {
            triangles.push_back({id(r, c), id(r, c + 1), id(r + 1, c + 1)});
            triangles.push_back({id(r, c), id(r + 1, c + 1), id(r + 1, c)});
        }
    }
    LoadTin(points, triangles);

    ASSERT_TRUE(OutsideTools({"gdal_contour"}));
    ASSERT_EQ(RunTool({"gdal_contour", "-q", "-i", "1", "-a", "elev", "-f", "CSV", "-lco", "GEOMETRY=AS_WKT",
                       dir.File("grid.asc"), dir.File("lines.csv")},
                      dir.File("gdal.log")),
              0)
        << "gdal_contour failed: " << ReadFileBytes(dir.File("gdal.log"));
    const auto gdal = ReadGdalVertices(dir.File("lines.csv"));
    ASSERT_FALSE(gdal.empty());

    CContourTracer tracer;
    ASSERT_TRUE(tracer.Prepare(g_RndPoints, g_RndCount, g_TriLines, g_TriLineCount));
    size_t checked = 0;
    for (const auto& [level, vertices] : gdal) {
        SCOPED_TRACE(level);
        ASSERT_EQ(tracer.Trace(level, 0), 0);
        std::vector<std::array<double, 2>> ours, theirs;
        for (int32_t i = 1; i <= tracer.Count(); ++i) {
            const std::array<double, 2> v{tracer.X()[i], tracer.Y()[i]};
            if (OnPixelSide(g, v)) ours.push_back(v);
        }
        for (const auto& v : vertices)
            if (OnPixelSide(g, v)) theirs.push_back(v);
        for (const auto& v : theirs) EXPECT_TRUE(HasNear(ours, v, 0.001)) << v[0] << ", " << v[1];
        for (const auto& v : ours) EXPECT_TRUE(HasNear(theirs, v, 0.001)) << v[0] << ", " << v[1];
        checked += theirs.size();
    }
    EXPECT_GT(checked, 200u);
    tracer.Release();
    FreeDocumentArrays();
    g_RndCount = g_TriLineCount = 0;
}

// ---- Points in any order ---------------------------------------------------------------------

namespace {

// The TIN of the points in the order given inside a square outline, with heights
// of a surface; the document's ".TRI" bytes as they would be saved.
std::string MakeSiteTin(const std::vector<Site>& sites, const TestTempDir& dir)
{
    ResetDocumentArrays();
    LoadDocument(SquareOutline(100), sites);
    PrepareOutline();
    g_TriEditMode = TRI_EDIT_QUIET;
    CalcTin();
    g_TriEditMode = 0;
    EXPECT_EQ(g_TriValid, -1);
    for (int32_t k = 1; k <= g_RndCount; ++k) {
        stRndPoint& p = g_RndPoints[k];
        p.Z = 20 + 6 * std::sin(p.X / 17) + 5 * std::cos(p.Y / 13) + 0.0004 * p.X * p.Y;
    }
    std::snprintf(g_DataFilePath, MAX_PATH, "%s", dir.File("site.RND").c_str());
    CSaveSet set;
    EXPECT_EQ(WriteTriFile(set), 0);
    EXPECT_TRUE(set.Commit());
    return ReadFileBytes(dir.File("site.TRI"));
}

} // namespace

// The same points, once in survey order (rows across the site) and once in a
// random order, make the same TIN under other numbers; its contours, traced
// through the TIN's memory order when the numbering scatters neighbours, are the
// same lines (every vertex within 1e-9 m, up to order, direction and the joins
// of the pieces). Tracing leaves the TIN's saved bytes as they were.
TEST(ContourReference, PointsInRandomOrderGiveTheLinesOfPointsInSurveyOrder)
{
    HeadlessUi ui;
    TestTempDir dir;
    std::vector<Site> survey = UniformSites(20000, 0.5, 99.5, 31);
    std::sort(survey.begin(), survey.end(), [](const Site& a, const Site& b) {
        const int ra = static_cast<int>(a.x / 2), rb = static_cast<int>(b.x / 2);
        return ra != rb ? ra < rb : a.y < b.y;
    });
    std::vector<Site> random = survey;
    std::shuffle(random.begin(), random.end(), std::mt19937(8));
    std::vector<double> levels;
    for (double h = 10.25; h <= 32; h += 0.5) levels.push_back(h);

    MakeSiteTin(survey, dir);
    EXPECT_TRUE(StoredOrderIsLocal(g_TriLines, g_TriLineCount, g_RndCount));
    EXPECT_FALSE(DocumentTinOrderKept());
    const LinesByLevel sorted = OurLines(levels, dir);

    // The TIN command made the order with the TIN, and its lines' ends.
    const std::string saved = MakeSiteTin(random, dir);
    EXPECT_FALSE(StoredOrderIsLocal(g_TriLines, g_TriLineCount, g_RndCount));
    EXPECT_TRUE(DocumentTinOrderKept());
    EXPECT_TRUE(DocumentTinOrder()->EndsMadeFor(g_TriLineCount));
    const LinesByLevel shuffled = OurLines(levels, dir);
    ASSERT_NE(DocumentTinOrder(), nullptr);
    CSaveSet set;
    EXPECT_EQ(WriteTriFile(set), 0);
    EXPECT_TRUE(set.Commit());
    EXPECT_EQ(ReadFileBytes(dir.File("site.TRI")), saved);

    size_t compared = 0;
    for (double h : levels) {
        SCOPED_TRACE(h);
        const auto a = sorted.find(h), b = shuffled.find(h);
        ASSERT_EQ(a == sorted.end(), b == shuffled.end());
        if (a == sorted.end()) continue;
        ASSERT_EQ(a->second.size(), b->second.size());
        for (const ContourLine& line : a->second) {
            const bool found = std::any_of(b->second.begin(), b->second.end(),
                                           [&](const ContourLine& other) { return SameLine(line, other, 1e-9); });
            EXPECT_TRUE(found) << "a line of " << line.size() << " points";
            ++compared;
        }
    }
    EXPECT_GT(compared, 40u);
    // A TIN made again of points in survey order keeps no order of the points before.
    MakeSiteTin(survey, dir);
    EXPECT_FALSE(DocumentTinOrderKept());
    ForgetDocumentTinOrder();
    FreeDocumentArrays();
    g_RndCount = g_TriLineCount = 0;
}
