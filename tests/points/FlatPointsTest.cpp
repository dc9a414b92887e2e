// Flat-point deletion on TINs that CalcTin makes of a 9 x 9 lattice inside a
// square outline: points of a plane are marked, the apex of a pyramid never,
// nor outline points, "_" names or points no TIN line uses; the dialog's run,
// restore, Esc and close, and its angle limits. Headless: a scripted user.

#include "points/FlatPoints.h"
#include "tests/points/PointDialogsSupport.h"
#include "tests/tin/TinTestData.h"
#include "tin/Tin.h"

#include <cmath>
#include <algorithm>
#include <functional>
#include <limits>
#include <numbers>
#include <set>

namespace {

class FlatPointsTest : public PointDialogTest {
protected:
    void TearDown() override
    {
        PointDialogTest::TearDown();
        ResetDocumentArrays();
    }
    // The lattice 1..n x 1..n inside the square 0..n + 1, a point outside it,
    // and their TIN; then the heights z(X, Y).
    void MakeTin(const std::function<double(double, double)>& z, int n = 9)
    {
        std::vector<Site> sites = LatticeSites(n);
        sites.push_back({2.0 * (n + 1), 2.0 * (n + 1)});
        LoadDocument(SquareOutline(n + 1), sites);
        PrepareOutline();
        g_TriEditMode = TRI_EDIT_QUIET;
        CalcTin();
        g_TriEditMode = 0;
        ASSERT_EQ(g_TriValid, -1);
        for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].Z = z(g_RndPoints[k].X, g_RndPoints[k].Y);
        outside = g_RndCount;
    }
    int32_t PointAt(double x, double y) const
    {
        for (int32_t k = 1; k <= g_RndCount; ++k)
            if (g_RndPoints[k].X == x && g_RndPoints[k].Y == y && !(g_RndPoints[k].state & RND_STATE_OUTLINE)) return k;
        return 0;
    }
    int32_t Marked() const
    {
        int32_t n = 0;
        for (int32_t k = 1; k <= g_RndCount; ++k) n += g_RndPoints[k].flag1 == FLAT_MARK;
        return n;
    }

    int32_t outside = 0;
};

TEST_F(FlatPointsTest, PlanePointsAreMarkedApexAndExceptionsNever)
{
    MakeTin([](double x, double y) { return 100.0 + 0.3 * x + 0.2 * y; });
    std::snprintf(g_RndPoints[PointAt(3, 3)].name, RND_NAME_BYTES, "_012");
    EXPECT_EQ(FindFlatPoints(5.0), 80);                    // 81 lattice points but the named one
    EXPECT_EQ(g_RndPoints[PointAt(3, 3)].flag1, 0);
    EXPECT_EQ(g_RndPoints[outside].flag1, 0);              // no TIN line uses it
    for (int32_t k = 1; k <= 4; ++k) EXPECT_EQ(g_RndPoints[k].flag1, 0) << "outline point " << k;
    // Marked points are no candidates again.
    EXPECT_EQ(FindFlatPoints(5.0), 0);

    MakeTin([](double x, double y) { return 100.0 - std::fabs(x - 5.0) - std::fabs(y - 5.0); });
    FindFlatPoints(FLAT_ANGLE_MAX);
    EXPECT_EQ(g_RndPoints[PointAt(5, 5)].flag1, 0);         // all its neighbours are lower
    EXPECT_EQ(g_RndPoints[PointAt(2, 2)].flag1, FLAT_MARK);

    // A sharp fold: the points on the ridge line between two planes are marked
    // only at an angle above the fold's.
    MakeTin([](double x, double y) { return 100.0 + (x < 5.0 ? 0.0 : 0.5 * (x - 5.0)); });
    FindFlatPoints(5.0);
    EXPECT_EQ(g_RndPoints[PointAt(5, 5)].flag1, 0);
    EXPECT_EQ(g_RndPoints[PointAt(2, 5)].flag1, FLAT_MARK);
    EXPECT_GT(FindFlatPoints(30.0), 0);                    // the fold is 26.6 degrees
    EXPECT_EQ(g_RndPoints[PointAt(5, 5)].flag1, FLAT_MARK);

    g_TriValid = 0;
    EXPECT_EQ(FindFlatPoints(5.0), 0);
}

TEST_F(FlatPointsTest, DialogRunsRestoresAndInvalidatesOnlyItsMarks)
{
    MakeTin([](double, double) { return 50.0; });
    g_RndPoints[PointAt(4, 4)].flag1 = 3;                  // a mark of another tool
    CFlatDel dlg;
    dlg.m_Angle = FLAT_ANGLE_DEFAULT;
    ui.OnModal(2029, [&](DialogDriver& d) {
        EXPECT_FALSE(d.IsEnabled(1288));
        d.Click(1291);
        EXPECT_EQ(d.Caption(), U8(u8"平坦点削除 80 点削除"));
        EXPECT_TRUE(d.IsEnabled(1288));
        EXPECT_EQ(Marked(), 80);
        d.Click(1288);
        EXPECT_EQ(Marked(), 0);
        EXPECT_EQ(d.Caption(), U8(u8"平坦点削除"));
        EXPECT_FALSE(d.IsEnabled(1288));
        d.Click(1291);
        d.Click(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    int32_t invalid = 0;
    for (int32_t k = 1; k <= g_RndCount; ++k) invalid += g_RndPoints[k].flag1 == 1;
    EXPECT_EQ(invalid, 80);
    EXPECT_EQ(g_RndPoints[PointAt(4, 4)].flag1, 3);
    EXPECT_EQ(g_DataModified, -1);
}

// Escape and the close box take the marks back and leave the dialog.
TEST_F(FlatPointsTest, EscapeAndTheCloseBoxTakeTheMarksBackAndLeave)
{
    MakeTin([](double, double) { return 50.0; });
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Escape");
        CFlatDel dlg;
        ui.OnModal(2029, [&](DialogDriver& d) {
            d.Click(1291);
            EXPECT_GT(Marked(), 0);
            if (closeBox) d.Close();
            else d.PressEscape();
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(Marked(), 0);
        for (int32_t k = 1; k <= g_RndCount; ++k) EXPECT_NE(g_RndPoints[k].flag1, 1) << k;
    }
}

// The dialog answers for its own marks only: a point the file had left out
// with first flag 2 stays out whatever the user does, and a second 実行 (here
// at a smaller angle after a larger one) tells the count the close makes invalid.
TEST_F(FlatPointsTest, TheDialogCountsAndTakesBackOnlyItsOwnMarks)
{
    // A ridge along X = 5 whose slopes fold by 11.3 degrees: only its points
    // change with the angle.
    MakeTin([](double x, double) { return 100.0 + 0.1 * std::fabs(x - 5.0); });
    const int32_t fromFile = PointAt(2, 2);
    auto invalidAfter = [&](const std::function<void(DialogDriver&)>& script, INT_PTR ends) {
        MakeTin([](double x, double) { return 100.0 + 0.1 * std::fabs(x - 5.0); });
        g_RndPoints[fromFile].flag1 = FLAT_MARK;
        CFlatDel dlg;
        ui.OnModal(2029, script);
        EXPECT_EQ(dlg.DoModal(), ends);
        EXPECT_EQ(g_RndPoints[fromFile].flag1, FLAT_MARK) << "the point the file left out";
        int32_t invalid = 0;
        for (int32_t k = 1; k <= g_RndCount; ++k) invalid += g_RndPoints[k].flag1 == 1;
        return invalid;
    };
    // The 81 lattice points but the one left out; at 5 degrees the ridge's 9 stay.
    EXPECT_EQ(invalidAfter(
                  [&](DialogDriver& d) {
                      d.SetText(1314, "20");
                      d.PressEnter();
                      d.Click(1291);
                      EXPECT_EQ(d.Caption(), U8(u8"平坦点削除 80 点削除"));
                      d.SetText(1314, "5");
                      d.PressEnter();
                      d.Click(1291);
                      EXPECT_EQ(d.Caption(), U8(u8"平坦点削除 71 点削除"));
                      d.Click(IDOK);
                  },
                  IDOK),
              71);
    EXPECT_EQ(invalidAfter(
                  [&](DialogDriver& d) {
                      d.Click(1291);
                      d.Click(1291);
                      EXPECT_EQ(d.Caption(), U8(u8"平坦点削除 71 点削除"));
                      d.Click(1288);
                      d.PressEscape();
                  },
                  IDCANCEL),
              0);
}

// The surface of the points left against the points a run takes out: a TIN
// of the kept points (the marked ones made invalid, as 閉じる does) and, at
// each marked point, the kept triangle over it. Where the points taken out
// lie on triangles that all face within the angle a of one plane, the height
// between two places of it changes against that plane by at most tan a times
// their distance, so the kept triangle misses the point by at most tan a
// times its distance to the farthest corner. The largest miss over that
// allowance (1 is as much as allowed), and the point of it.
std::pair<double, int32_t> LargestMissOverTheAllowance(double angle)
{
    std::vector<int32_t> marked;
    for (int32_t k = 1; k <= g_RndCount; ++k)
        if (g_RndPoints[k].flag1 == FLAT_MARK) marked.push_back(k);
    for (const int32_t k : marked) g_RndPoints[k].flag1 = 1;
    g_TriEditMode = TRI_EDIT_QUIET;
    g_TriLineCount = 0;
    CalcTin();
    g_TriEditMode = 0;
    const double slope = std::tan(angle * std::numbers::pi / 180.0);
    std::pair<double, int32_t> worst{0.0, 0};
    const std::set<std::array<int32_t, 3>> triangles = TriangleSet();
    for (const int32_t k : marked) {
        const stRndPoint& q = g_RndPoints[k];
        double ratio = std::numeric_limits<double>::infinity();
        for (const auto& t : triangles) {
            const stRndPoint &a = g_RndPoints[t[0]], &b = g_RndPoints[t[1]], &c = g_RndPoints[t[2]];
            const double det = (b.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (b.Y - a.Y);
            if (det == 0) continue;
            const double u = ((q.X - a.X) * (c.Y - a.Y) - (c.X - a.X) * (q.Y - a.Y)) / det;
            const double v = ((b.X - a.X) * (q.Y - a.Y) - (q.X - a.X) * (b.Y - a.Y)) / det;
            if (u < -1e-12 || v < -1e-12 || u + v > 1 + 1e-12) continue;
            double far = 0;
            for (const stRndPoint* corner : {&a, &b, &c}) far = std::max(far, std::hypot(corner->X - q.X, corner->Y - q.Y));
            ratio = std::fabs(a.Z + u * (b.Z - a.Z) + v * (c.Z - a.Z) - q.Z) / (slope * far);
            break;
        }
        if (ratio > worst.first) worst = {ratio, k};
    }
    return worst;
}

// Domes sampled at 1 m: every point's own triangles face within the angle of
// each other, but the whole dome does not; the points taken out in one run
// must leave a surface that passes them within what the angle allows.
TEST_F(FlatPointsTest, TheSurfaceLeftPassesThePointsTakenOut)
{
    for (const double radius : {30.0, 60.0, 1000.0}) {
        SCOPED_TRACE(radius);
        MakeTin(
            [radius](double x, double y) {
                return 100.0 - ((x - 20.3) * (x - 20.3) + (y - 19.6) * (y - 19.6)) / (2 * radius);
            },
            39);
        EXPECT_GT(FindFlatPoints(FLAT_ANGLE_DEFAULT), 500);
        const auto [ratio, at] = LargestMissOverTheAllowance(FLAT_ANGLE_DEFAULT);
        EXPECT_LE(ratio, 1.0) << "point " << at;
    }
}

TEST_F(FlatPointsTest, AngleIsHeldBetweenItsLimits)
{
    MakeTin([](double, double) { return 50.0; });
    CFlatDel dlg;
    ui.OnModal(2029, [&](DialogDriver& d) {
        for (const auto& [typed, angle] :
             std::vector<std::pair<const char*, double>>{{"90", FLAT_ANGLE_MAX}, {"0", FLAT_ANGLE_MIN}, {"12.5", 12.5}}) {
            d.SetText(1314, typed);
            d.PressEnter();                                 // takes the value, does not close
            EXPECT_FALSE(d.IsEnded());
            EXPECT_DOUBLE_EQ(dlg.m_Angle, angle) << typed;
        }
        d.Click(IDOK);
    });
    dlg.DoModal();
}

} // namespace
