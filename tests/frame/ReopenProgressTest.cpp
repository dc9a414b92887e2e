// The reopen of a saved data set with its TIN reports progress through every
// step that grows with the data: the check of the point file, the reads of the
// points and the TIN, and the first frame drawn ahead (owner bytes, points,
// triangle lists, bands); the view's own first frame then keeps that picture.
// A counting feedback stands in for the status-bar bars. The program as a user
// starts it, headless, on a jittered grid of 63,001 points; numbered at random,
// the TIN comes back with its memory order.

#include "tests/frame/ProgramFixture.h"

#include "app/Feedback.h"
#include "app/ProgramKind.h"
#include "render/RenderTarget.h"
#include "render/Scene.h"
#include "resources/CommandIds.h"
#include "tests/contour/ContourTestTin.h"
#include "tests/tin/TestTin.h"
#include "tin/TinOrder.h"
#include "ui/AlphaMessage.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int GRID_CELLS = 250;   // cells a side: 63,001 points, 375,000 lines

// Every bar made, with its text and maximum, and every value it was told.
struct stBar {
    std::string message;
    uint64_t maximum;
    std::vector<uint64_t> told;
};
std::vector<stBar> g_Bars;

class CCountingFeedback final : public ProgressFeedback {
public:
    CCountingFeedback(const char* message, uint64_t maximum) : m_Bar(g_Bars.size())
    {
        g_Bars.push_back({message ? message : "", maximum, {}});
    }
    bool Tick(uint64_t done) override
    {
        g_Bars[m_Bar].told.push_back(done);
        return false;
    }
    void ShowNow(uint64_t done) override { g_Bars[m_Bar].told.push_back(done); }
    bool AbortKey(int) const override { return false; }
    bool QuitSeen() const override { return false; }

private:
    size_t m_Bar;
};

void CountProgress()
{
    g_Bars.clear();
    FeedbackFactories counting;
    counting.plain = [](HWND, DWORD) -> std::unique_ptr<ProgressFeedback> {
        return std::make_unique<CCountingFeedback>("", 0);
    };
    counting.bar = [](const char* message, int, uint64_t maximum, HWND, DWORD) -> std::unique_ptr<ProgressFeedback> {
        return std::make_unique<CCountingFeedback>(message, maximum);
    };
    InstallFeedbackFactories(counting);
}

// The distinct values a bar was told, in order; false when one went back.
bool Rising(const stBar& bar, std::vector<uint64_t>* values)
{
    values->clear();
    for (const uint64_t v : bar.told) {
        if (!values->empty() && v < values->back()) return false;
        if (values->empty() || v != values->back()) values->push_back(v);
    }
    return true;
}

class ReopenProgressTest : public ProgramTest {
protected:
    // The demo's data set with its points and TIN replaced by the grid's, saved
    // under the demo's name; its points numbered at random when scattered.
    std::string SaveGridWithTin(bool scattered = false)
    {
        const std::string path = CopyDemo();
        EXPECT_TRUE(Start({path.c_str()}));
        const TestTin grid = JitteredGrid(GRID_CELLS, GRID_CELLS, 1.0, 0.2, 11, [](double X, double Y) {
            return 30.0 + 5.0 * std::sin(X / 20.0) * std::cos(Y / 15.0);
        });
        FreeDocumentArrays();
        g_RndCapacity = grid.PointCount() + 2;
        g_TriLineCapacity = grid.LineCount() + 2;
        InitDocumentData();
        std::copy(grid.points.begin(), grid.points.end(), g_RndPoints);
        std::copy(grid.lines.begin(), grid.lines.end(), g_TriLines);
        g_RndCount = grid.PointCount();
        g_TriLineCount = grid.LineCount();
        WriteRndEndRecord(g_RndPoints, g_RndCount);
        g_RndValid = g_TriValid = -1;
        if (scattered) ShuffleDocumentTin(5, false);
        MarkModified(DATA_PARTS_POINT_SET);
        Command(ID_FILE_SAVE);
        ui.ClearMessageBoxes();
        return path;
    }
};

} // namespace

TEST_F(ReopenProgressTest, EveryStepOfTheReopenMovesItsBar)
{
    const std::string path = SaveGridWithTin();
    ASSERT_GT(g_TriLineCount, 100000);
    const int32_t lines = g_TriLineCount;

    CountProgress();
    g_RndCount = 0;
    ASSERT_NE(app.OpenDocumentFile(path.c_str()), nullptr);
    ASSERT_EQ(g_TriLineCount, lines);
    // Its points numbered row by row keep neighbours near: no memory order.
    EXPECT_FALSE(DocumentTinOrderKept());
    // The reopened set is seen in 3D in elevation colours: its frame draws the surface.
    ASSERT_NE(g_View3D, 0);
    ASSERT_NE(g_ShowElevColor, 0);

    // The bars in the order they came: each phase's bar is told at least three
    // rising values and comes near its end.
    struct Phase {
        const char* name;
        std::string message;
    };
    const Phase phases[] = {
        {"check of the point file", "点データ確認中 "},
        {"points read", ""},
        {"TIN read", " 三角網データ読込中"},
        {"first frame drawn ahead", "表示準備中 "},
    };
    size_t next = 0;
    for (const stBar& bar : g_Bars) {
        std::vector<uint64_t> values;
        EXPECT_TRUE(Rising(bar, &values)) << bar.message;
        if (next < std::size(phases) && bar.message == phases[next].message && values.size() >= 3) {
            SCOPED_TRACE(phases[next].name);
            EXPECT_GE(values.back(), bar.maximum * 7 / 10);
            EXPECT_LE(values.back(), bar.maximum);
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(phases)) << "the phases that reported steps, in order, stopped before "
                                       << (next < std::size(phases) ? phases[next].name : "");
    // The frame drawn ahead was the last thing to show progress: it ended there.
    ASSERT_FALSE(g_Bars.empty());
    EXPECT_EQ(g_Bars.back().message, "表示準備中 ");
    EXPECT_EQ(g_Bars.back().told.back(), FRAME_PROGRESS_STEPS);

    // The view shows what a frame drawn from nothing shows.
    ui.Pump();
    const stRenderTarget& t = g_RenderTarget;
    const auto picture = [&t] {
        std::vector<uint32_t> p;
        for (int y = 0; y < t.height; ++y)
            p.insert(p.end(), t.pixels + static_cast<size_t>(y) * t.stride,
                     t.pixels + static_cast<size_t>(y) * t.stride + t.width);
        return p;
    };
    const std::vector<uint32_t> shown = picture();
    RedrawViewFull(g_MainView);
    EXPECT_TRUE(shown == picture());
}

// A TIN whose numbering scatters neighbours (points as a point cloud brings them)
// comes back with its memory order made for the points read, so that no pass
// over it waits for the order (in the editor; the viewer keeps none).
TEST_F(ReopenProgressTest, AScatteredTinComesBackWithItsMemoryOrder)
{
    const std::string path = SaveGridWithTin(true);
    ForgetDocumentTinOrder();
    g_RndCount = 0;
    ASSERT_NE(app.OpenDocumentFile(path.c_str()), nullptr);
    ASSERT_GT(g_TriLineCount, 100000);
    ASSERT_TRUE(DocumentTinOrderKept());
    CTinOrder fresh;
    ASSERT_TRUE(fresh.Make(g_RndPoints, g_RndCount));
    const CTinOrder* kept = DocumentTinOrder();
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(std::equal(fresh.PointAt(), fresh.PointAt() + g_RndCount, kept->PointAt()));
    EXPECT_TRUE(kept->EndsMadeFor(g_TriLineCount));

    // The viewer, which traces no contours, reads the same set without one.
    g_ViewerProgram = true;
    g_RndCount = 0;
    const bool opened = app.OpenDocumentFile(path.c_str()) != nullptr;
    g_ViewerProgram = false;
    ASSERT_TRUE(opened);
    EXPECT_FALSE(DocumentTinOrderKept());
}
