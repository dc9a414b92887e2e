// Seeded random sequences of what a user does to a point set through the
// program's own commands and tools: points added and deleted by mouse, moved,
// raised and renamed through the edit dialog, points of a text file added, the
// TIN made, breaklines, the whole TIN and the back button of the breakline
// window, saved, saved under another name and opened again (with unsaved
// changes thrown away). A model of
// the points, outline and TIN follows every step; after each one the program's
// data must equal the model, the TIN must name only existing points, the
// modified flag must be set whenever the data differ from the last save, the
// back button must put back exactly the data before its step, and a reopened
// set must equal what was saved. With the set's ends among the steps (the
// program quit, a new document, another set opened; the question answered
// Yes, No or Cancel, Yes at times on a full disk) the question must name just
// the parts that differ from the files. With the text flags among the steps
// (added in their window, which asks as it closes: saved, saved on a full disk
// or let go) and an alignment set opened among the ends, the flags' own
// question comes after the data's just when flags are unsaved and the end
// replaces them; opening the alignment set asks about what it replaces alone
// and keeps the points and the flags as they were. With lines drawn in the
// drawing window among the steps (saved or kept unsaved as it closes), the
// question names the drawing while it is unsaved, and Yes writes it. Headless,
// private folders.

#include "tests/frame/ProgramFixture.h"

#include "app/EditState.h"
#include "app/PickLists.h"
#include "modes/ModeHolder.h"
#include "modes/ToolWindows.h"
#include "platform/fs/FsTestSwitches.h"
#include "platform/fs/SaveSet.h"
#include "sections/SectionStore.h"
#include "tin/BreakLineDlg.h"
#include "tools/TextFlagDlg.h"
#include "tools/TextFlags.h"
#include "tests/support/PlanView.h"
#include "ui/PointInputSettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>

namespace {

constexpr int DLG_EDIT = 2086, IDC_EDIT_Z = 1330, IDC_EDIT_NAME = 1333, IDC_REGISTER = 2135;
constexpr int IDC_FLAG_ADD = 1653, IDC_FLAG_LABEL = 1433, IDC_FLAG_REGISTER = 1765, IDC_FLAG_CLOSE = 1189;

struct ModelPoint {
    double X = 0, Y = 0, Z = 0;
    int16_t flag1 = 0, flag3 = 0;
    uint8_t flag2 = 0;
    std::string name;
};

// What the user's data are: points, outline (count first, no closing copy) and
// the TIN's line records when a TIN is held.
struct Model {
    std::vector<ModelPoint> points;
    std::vector<int32_t> outline;
    std::vector<std::array<int32_t, 4>> lines;
    bool tin = false;
};

Model ProgramData()
{
    Model m;
    for (int32_t i = 1; i <= g_RndCount; ++i) {
        const stRndPoint& p = g_RndPoints[i];
        m.points.push_back(
            {p.X, p.Y, p.Z, p.flag1, p.flag3, p.flag2, std::string(p.name, strnlen(p.name, RND_NAME_BYTES))});
    }
    for (int32_t i = 0; i <= g_BndList[0]; ++i) m.outline.push_back(g_BndList[i]);
    m.tin = g_TriValid != 0;
    if (m.tin)
        for (int32_t i = 1; i <= g_TriLineCount; ++i) {
            const stTriLine& l = g_TriLines[i];
            m.lines.push_back({l.start, l.end, l.left, l.right});
        }
    return m;
}

// "" when a and b agree (coordinates within tolerance: the files keep four
// decimals of X and Y and three of Z), else the first difference.
std::string Difference(const Model& a, const Model& b, double xy, double z)
{
    std::ostringstream out;
    if (a.points.size() != b.points.size()) {
        out << a.points.size() << " points, want " << b.points.size();
        return out.str();
    }
    for (size_t i = 0; i < a.points.size(); ++i) {
        const ModelPoint &p = a.points[i], &q = b.points[i];
        if (std::fabs(p.X - q.X) > xy || std::fabs(p.Y - q.Y) > xy || std::fabs(p.Z - q.Z) > z || p.name != q.name ||
            p.flag1 != q.flag1 || p.flag2 != q.flag2 || p.flag3 != q.flag3) {
            out << "point " << i + 1 << ": (" << p.X << ", " << p.Y << ", " << p.Z << ", '" << p.name << "', "
                << p.flag1 << ", " << int(p.flag2) << ", " << p.flag3 << ") want (" << q.X << ", " << q.Y << ", " << q.Z
                << ", '" << q.name << "', " << q.flag1 << ", " << int(q.flag2) << ", " << q.flag3 << ")";
            return out.str();
        }
    }
    if (a.outline != b.outline) {
        out << "outline";
        for (int32_t v : a.outline) out << " " << v;
        out << ", want";
        for (int32_t v : b.outline) out << " " << v;
        return out.str();
    }
    if (a.tin != b.tin) return a.tin ? "a TIN held, want none" : "no TIN held, want one";
    if (a.lines != b.lines) return "TIN lines differ";
    return "";
}

std::string Exact(const Model& a, const Model& b) { return Difference(a, b, 0, 0); }
std::string AsSaved(const Model& a, const Model& b) { return Difference(a, b, 0.5e-4 + 1e-9, 0.5e-3 + 1e-9); }

// The outline's ring from its lowest point on, the way round that reads lower
// first: the same ring whatever its first point and direction.
std::vector<int32_t> Ring(const Model& m)
{
    std::vector<int32_t> ring(m.outline.begin() + 1, m.outline.end());
    if (ring.empty()) return ring;
    std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
    std::vector<int32_t> back(ring.rbegin(), ring.rend());
    std::rotate(back.begin(), std::min_element(back.begin(), back.end()), back.end());
    return std::min(ring, back);
}

// The parts of the point set in which a differs from b (the files keep four
// decimals of X and Y and three of Z).
uint32_t PartsDiffering(const Model& a, const Model& b)
{
    Model points = a;
    points.outline = b.outline;
    points.lines = b.lines;
    points.tin = b.tin;
    uint32_t parts = 0;
    if (!AsSaved(points, b).empty()) parts |= DATA_PART_POINTS;
    if (Ring(a) != Ring(b)) parts |= DATA_PART_OUTLINE;
    if (a.tin != b.tin || (a.tin && a.lines != b.lines)) parts |= DATA_PART_TIN;
    return parts;
}

// "" when every TIN line names existing points, else the first that does not.
std::string TinNamesOnlyPoints()
{
    if (!g_TriValid) return "";
    const int32_t n = g_RndCount;
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        const stTriLine& l = g_TriLines[i];
        // Hole and merge marks negate the numbers.
        auto end = [n](int32_t v) { return TriPoint(v) >= 1 && TriPoint(v) <= n; };
        auto side = [n](int32_t v) { return v == TRI_NO_SIDE || TriPoint(v) <= n; };
        if (!end(l.start) || !end(l.end) || !side(l.left) || !side(l.right))
            return "line " + std::to_string(i) + " (" + std::to_string(l.start) + ", " + std::to_string(l.end) + ", " +
                   std::to_string(l.left) + ", " + std::to_string(l.right) + ") names a point that is not there, " +
                   std::to_string(n) + " points of " + std::to_string(g_TriLineCount) + " lines";
    }
    return "";
}

class RandomEditSequences : public ProgramTest {
protected:
    void TearDown() override
    {
        ui.OnMessageBox(nullptr);
        if (g_TextFlagDlg) {   // a window with changes asks to save them as it goes
            ui.AnswerMessageBoxes({IDNO});
            g_TextFlagDlg->DestroyWindow();
        }
        if (g_MainView) g_MainView->m_Modes.ResetModes();
        g_TextFlagCount = 0;
        g_TextFlagsModified = false;
        g_IpCount = g_RsnStationCount = g_OdnCount = 0;
        g_DxfVertexCount = g_DxfElementCount = 0;
        g_VectorDataUnsaved = 0;
        ProgramTest::TearDown();
    }

    // The outline square (0, 0)-(10, 10) and a lattice of 3 x 3 inside, saved
    // as the set's file and opened as the user opens it.
    void StartWithSite()
    {
        ASSERT_TRUE(Start());
        const std::string path = data.File("site.RND");
        {
            if (g_RndCapacity < 100) {
                ASSERT_EQ(ResizeRndArray(100), 0);
                g_RndCapacity = 100;
            }
            g_RndCount = 0;
            auto add = [](double X, double Y, double Z, const std::string& name) {
                stRndPoint& p = g_RndPoints[++g_RndCount];
                ClearRndPoint(&p);
                p.X = X;
                p.Y = Y;
                p.Z = Z;
                std::snprintf(p.name, sizeof p.name, "%s", name.c_str());
            };
            const double corners[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
            for (const auto& c : corners) add(c[0], c[1], 5, "C" + std::to_string(g_RndCount + 1));
            for (int i = 1; i <= 3; ++i)
                for (int j = 1; j <= 3; ++j) add(i * 2.5, j * 2.5, 4 + i + 0.5 * j, "L" + std::to_string(10 * i + j));
            WriteRndEndRecord(g_RndPoints, g_RndCount);
            g_BndList[0] = 4;
            for (int k = 1; k <= 4; ++k) g_BndList[k] = k;
            g_BndList[5] = 1;
            g_RndValid = -1;
            std::snprintf(g_DataFilePath, MAX_PATH, "%s", path.c_str());
            CFile file;
            ASSERT_TRUE(file.Open(g_DataFilePath, CFile::modeCreate | CFile::modeWrite));
            CArchive ar(&file, CArchive::store);
            ASSERT_EQ(WriteRndFile(ar), -1);
            file.Close();
            CSaveSet set;
            ASSERT_EQ(WriteBndFile(set), -1);
            ASSERT_TRUE(set.Commit());
            // Written by hand: nothing the program holds is unsaved.
            RestoreModifiedState({});
            MarkUnmodified(DATA_PARTS_ALL);
            g_MainDoc->SetModifiedFlag(FALSE);
        }
        Open(path);
        ASSERT_EQ(g_RndCount, 13);
        ASSERT_EQ(g_BndList[0], 4);
        current = path;
        saved = ProgramData();
        model = saved;
    }

    // The site, another set to open at an end and an alignment set
    // ("road.ALG") to open at an end; the question checked at every step.
    void StartWithSetsToOpen()
    {
        StartWithSite();
        other = data.File("other.RND");
        std::filesystem::copy_file(current, other);
        std::filesystem::copy_file(data.File("site.BND"), data.File("other.BND"));
        for (const char* ext : {".ALG", ".RSN", ".YSO", ".RUT", ".ODN", ".JDN", ".QDN"})
            std::filesystem::copy_file(TestDataPath("alignment", (std::string("golden/set") + ext).c_str()),
                                       data.File(std::string("road") + ext));
        alignment = data.File("road.ALG");
        partsNamed = true;
    }

    void Open(const std::string& path)
    {
        ASSERT_NE(app.OpenDocumentFile(path.c_str()), nullptr);
        ui.Pump();
        PlanView();
    }
    // A plan view of the window's size at 40 pixels a metre centred on (5, 5).
    static void PlanView()
    {
        g_ShowTri = -1;
        LoadPlanView(g_ViewWidth, g_ViewHeight, 40, 5, 5);
    }
    static CPoint Pixel(double X, double Y) { return PlanPixel(X, Y); }
    static CPoint PixelOf(int32_t p) { return Pixel(g_RndPoints[p].X, g_RndPoints[p].Y); }
    CEventModeParent& Modes() { return g_MainView->m_Modes; }
    void Tool(UINT command)
    {
        Modes().ResetModes();
        Command(command);
        PlanView();
    }
    void EndTool() { Modes().ResetModes(); }
    void Click(CPoint at)
    {
        Modes().OnLButtonDown(MK_LBUTTON, at);
        Modes().OnLButtonUp(0, at);
    }
    void Drag(CPoint from, CPoint to)
    {
        Modes().OnLButtonDown(MK_LBUTTON, from);
        Modes().OnMouseMove(MK_LBUTTON, to);
        Modes().OnLButtonUp(0, to);
    }
    bool Used(int32_t p) const
    {
        for (size_t i = 1; i < model.outline.size(); ++i)
            if (model.outline[i] == p) return true;
        for (const auto& l : model.lines)
            if (l[0] == p || l[1] == p) return true;
        return false;
    }
    // A point chosen at random that no other point lies near on the screen
    // (a click picks the nearest), 0 when the one chosen has a neighbour.
    int32_t LonePoint(std::mt19937& rng) const
    {
        if (model.points.empty()) return 0;
        const int32_t p = std::uniform_int_distribution<int32_t>(1, static_cast<int32_t>(model.points.size()))(rng);
        const ModelPoint& a = model.points[p - 1];
        for (size_t i = 0; i < model.points.size(); ++i)
            if (static_cast<int32_t>(i) + 1 != p && std::hypot(model.points[i].X - a.X, model.points[i].Y - a.Y) < 0.3)
                return 0;
        return p;
    }
    // A free place inside the outline, more than 0.6 m from every point.
    bool FreePlace(std::mt19937& rng, double* X, double* Y) const
    {
        std::uniform_int_distribution<int> grid(2, 38);
        for (int tries = 0; tries < 50; ++tries) {
            *X = grid(rng) * 0.25;
            *Y = grid(rng) * 0.25;
            bool clear = true;
            for (const ModelPoint& p : model.points) clear = clear && std::hypot(p.X - *X, p.Y - *Y) > 0.6;
            if (clear) return true;
        }
        return false;
    }
    static std::string Name(std::mt19937& rng)
    {
        return "N" + std::to_string(std::uniform_int_distribution<int>(0, 9999999)(rng));
    }

    // ---- The steps: each drives the program and moves the model with it.

    void AddPoint(std::mt19937& rng)
    {
        double X, Y;
        if (!FreePlace(rng, &X, &Y)) return;
        g_PointInputMethod = POINT_INPUT_GIVEN_Z;
        g_NewPointZ = std::uniform_int_distribution<int>(0, 20000)(rng) / 1000.0;
        const std::string name = Name(rng);
        std::snprintf(g_NewPointName, sizeof g_NewPointName, "%s", name.c_str());
        Tool(ID_POINT_ADD_MOUSE);
        Click(Pixel(X, Y));
        EndTool();
        ModelPoint p;
        p.X = X;
        p.Y = Y;
        p.Z = g_NewPointZ;
        p.name = name;
        // The pixel's place: within half a pixel of the one aimed at.
        if (g_RndCount == static_cast<int32_t>(model.points.size()) + 1) {
            p.X = g_RndPoints[g_RndCount].X;
            p.Y = g_RndPoints[g_RndCount].Y;
            EXPECT_NEAR(p.X, X, 1.0 / 40);
            EXPECT_NEAR(p.Y, Y, 1.0 / 40);
        }
        model.points.push_back(p);
    }

    void DeletePoint(std::mt19937& rng)
    {
        const int32_t p = LonePoint(rng);
        if (!p) return;
        const bool free = !Used(p);
        Tool(ID_POINT_ADD_MOUSE);
        Click(PixelOf(p));
        EndTool();
        if (!free) return;
        model.points.erase(model.points.begin() + (p - 1));
        auto renumber = [p](int32_t& v) {
            if (v == TRI_NO_SIDE || std::abs(v) <= p) return;
            v += v > 0 ? -1 : 1;
        };
        for (size_t i = 1; i < model.outline.size(); ++i) renumber(model.outline[i]);
        for (auto& l : model.lines)
            for (int32_t& v : l) renumber(v);
    }

    // The edit tool: a click opens the edit dialog on the point, a drag moves
    // it there first; a new height and name are registered.
    void EditPoint(std::mt19937& rng, bool move)
    {
        const int32_t p = LonePoint(rng);
        if (!p) return;
        double X = model.points[p - 1].X, Y = model.points[p - 1].Y;
        // Only a point the TIN and outline do not use moves: a TIN vertex moved
        // to a random place turns triangles over (the user is told), and an
        // outline corner makes the outline cross itself.
        if (move && (Used(p) || !FreePlace(rng, &X, &Y))) move = false;
        const double Z = std::uniform_int_distribution<int>(0, 20000)(rng) / 1000.0;
        const std::string name = Name(rng);
        bool opened = false;
        ui.OnModal(DLG_EDIT, [&](DialogDriver& d) {
            opened = true;
            d.SetText(IDC_EDIT_Z, StringPrintf("%.3f", Z));
            d.SetText(IDC_EDIT_NAME, name);
            d.Click(IDC_REGISTER);
        });
        Tool(ID_POINT_EDIT);
        if (move) Drag(PixelOf(p), Pixel(X, Y));
        else Click(PixelOf(p));
        EndTool();
        ui.OnModal(DLG_EDIT, nullptr);
        EXPECT_TRUE(opened);
        if (!opened) return;
        ModelPoint& m = model.points[p - 1];
        if (move) {
            EXPECT_NEAR(g_RndPoints[p].X, X, 1.0 / 40);
            EXPECT_NEAR(g_RndPoints[p].Y, Y, 1.0 / 40);
            m.X = g_RndPoints[p].X;
            m.Y = g_RndPoints[p].Y;
        }
        m.Z = Z;
        m.name = name;
    }

    // With a TIN held the command asks whether to replace it (Yes) or keep it
    // and add to it (No).
    void MakeTin(std::mt19937& rng)
    {
        EndTool();
        replaceTin = std::uniform_int_distribution<int>(0, 1)(rng) ? IDYES : IDNO;
        Command(ID_TIN_CALC);
        TakeTin();
    }
    // The TIN the program made, with the outline turned the TIN's way round.
    void TakeTin()
    {
        tinRun = DATA_PART_TIN;
        const Model now = ProgramData();
        std::vector<int32_t> ring(model.outline.begin() + 1, model.outline.end()),
            turned(now.outline.begin() + 1, now.outline.end());
        std::sort(ring.begin(), ring.end());
        std::sort(turned.begin(), turned.end());
        EXPECT_EQ(ring, turned) << "the TIN changed the outline's points";
        model.outline = now.outline;
        // The TIN's work mark of the points is the TIN's.
        for (size_t i = 0; i < model.points.size() && i < now.points.size(); ++i)
            model.points[i].flag2 = now.points[i].flag2;
        model.lines = now.lines;
        model.tin = now.tin;
    }

    // The breakline window over the TIN: breaklines along chains clicked on
    // the points, the whole TIN, the back button and saves, in a random order,
    // the data checked after each; then the window is closed. The window's
    // history keeps a step for each run made with its save box on; the back
    // button puts back the data from before the last one when nothing changed
    // them since, and empties the history.
    void BreaklineSession(std::mt19937& rng)
    {
        EndTool();
        if (!g_TriValid || model.points.size() < 3) return;
        Command(ID_TIN_BREAKLINE);
        PlanView();
        if (!g_BreakLineDlg) {
            ADD_FAILURE() << "the breakline window did not open";
            return;
        }
        DialogDriver window(ui, g_BreakLineDlg->m_hWnd);
        const int actions = std::uniform_int_distribution<int>(1, 6)(rng);
        for (int a = 0; a < actions && !HasFailure(); ++a) {
            if (!g_BreakLineDlg || !IsWindow(g_BreakLineDlg->m_hWnd)) {
                ADD_FAILURE() << "the breakline window closed";
                return;
            }
            const int what = std::uniform_int_distribution<int>(0, 9)(rng);
            const Model before = ProgramData();
            const char* name;
            if (what < 5) {
                name = "breakline";
                window.SetCheck(1076, what != 0);
                window.Click(1636);
                const int picks = std::uniform_int_distribution<int>(2, 3)(rng);
                for (int k = 0; k < picks; ++k) {
                    const int32_t p =
                        std::uniform_int_distribution<int32_t>(1, static_cast<int32_t>(model.points.size()))(rng);
                    const CPoint at = PixelOf(p);
                    Modes().OnLButtonDown(MK_LBUTTON, at);
                    Modes().OnLButtonUp(0, at);
                }
                if (!window.IsEnabled(1048)) continue;
                window.Click(1048);
                Recorded(before, window.IsEnabled(1052) && what != 0);
            } else if (what < 7) {
                name = "whole TIN";
                window.SetCheck(1076, true);
                window.Click(1053);
                Recorded(before, window.IsEnabled(1052));
            } else if (what < 9) {
                name = "back";
                const bool offered = window.IsEnabled(1052);
                EXPECT_EQ(offered, !steps.empty()) << "the back button is offered exactly while a step is held";
                if (!offered) continue;
                window.Click(1052);
                if (!steps.empty() && Exact(before, steps.back().second).empty()) model = steps.back().first;
                steps.clear();
                EXPECT_FALSE(window.IsEnabled(1052));
            } else {
                name = "save";
                Save();
            }
            ui.ClearMessageBoxes();
            Check(name);
        }
        // Closed, the window offers the whole TIN (Yes): the points stay.
        Command(ID_TIN_BREAKLINE);
        EXPECT_EQ(g_BreakLineDlg, nullptr);
        TakeTin();
        steps.clear();
    }
    // A run of the breakline window made the data the program holds now out of
    // before; with its step recorded, the back button would put before back.
    void Recorded(const Model& before, bool stepped)
    {
        tinRun = DATA_PART_TIN;
        model = ProgramData();
        EXPECT_EQ(TinNamesOnlyPoints(), "");
        if (stepped) steps.emplace_back(before, model);
        if (steps.size() > UNDO_MAX_STEPS) steps.clear();
    }

    // Points of a small text file ("X,Y,Z,name") added to those held through
    // the import command; its question whether to add them is answered Yes.
    void Merge(std::mt19937& rng)
    {
        EndTool();
        std::string text;
        std::vector<ModelPoint> added;
        for (int k = 0; k < 2; ++k) {
            ModelPoint p;
            if (!FreePlace(rng, &p.X, &p.Y)) return;
            p.Z = std::uniform_int_distribution<int>(0, 20000)(rng) / 1000.0;
            p.name = Name(rng);
            text += StringPrintf("%.2f,%.2f,%.3f,%s\n", p.X, p.Y, p.Z, p.name.c_str());
            added.push_back(p);
        }
        const std::string file = data.File("merge.txt");
        ASSERT_TRUE(WriteFileBytes(file, text));
        ui.OnModal(117, [&](DialogDriver& d) {
            d.Select(2442, 0);   // a text file
            ui.NextFileDialog({file});
            d.Click(2125);
        });
        Command(ID_DATA_IMPORT);
        model.points.insert(model.points.end(), added.begin(), added.end());
    }

    void Save()
    {
        tinRun = 0;
        Command(ID_FILE_SAVE);
        saved = model;
        // A point save leaves an unsaved drawing unsaved.
        EXPECT_EQ(g_MainDoc->IsModified() != FALSE, drawingUnsaved);
    }

    void SaveAs()
    {
        current = data.File("copy" + std::to_string(++copies) + ".RND");
        ui.NextFileDialog({current});
        Command(ID_FILE_SAVE_AS);
        tinRun = 0;
        saved = model;
        // A point save leaves an unsaved drawing unsaved.
        EXPECT_EQ(g_MainDoc->IsModified() != FALSE, drawingUnsaved);
    }

    // The set opened again; unsaved changes are thrown away when asked.
    void Reopen()
    {
        EndTool();
        Open(current);
        steps.clear();
        tinRun = 0;
        model = ProgramData();
        EXPECT_EQ(AsSaved(model, saved), "") << "the set read from " << current << " is not the one saved";
        saved = model;
        EXPECT_FALSE(g_MainDoc->IsModified());
        TakeFlagsRead();
        TakeDrawingRead();
    }

    // The text flag file beside the set held, and how many flags it holds
    // (a line of colours and sizes, then one line a flag).
    std::string FlagFile() const { return current.substr(0, current.rfind('.')) + ".TFG"; }
    int32_t FlagsInFile() const
    {
        const std::string text = ReadFileBytes(FlagFile());
        const auto lines = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
        return std::max(lines - 1, 0);
    }
    // The tool window of command opened over the plan view (window holds it);
    // false, the failure noted, when it did not open.
    bool OpenToolWindow(UINT command, CWnd* const& window, const char* what)
    {
        EndTool();
        Command(command);
        if (!window) ADD_FAILURE() << what << " did not open";
        PlanView();
        return window != nullptr;
    }
    // A tool window closed by close, its question about saving (answered
    // through *answer) answered Yes, file chosen in the save dialog, on a full
    // disk when full; or No.
    void CloseAnswering(const std::function<void()>& close, int* answer, bool yes, const std::string& file, bool full)
    {
        *answer = yes ? IDYES : IDNO;
        if (yes) ui.NextFileDialog({file});
        SimulateDiskFull(full);
        close();
        SimulateDiskFull(false);
        *answer = IDNO;
    }
    // The drawing a set just opened brings (none: nothing beside these sets).
    void TakeDrawingRead()
    {
        drawn = g_DxfVertexCount;
        drawingUnsaved = false;
    }
    // A line of two points drawn in the drawing window; the window closed, its
    // question answered Yes (the drawing saved to a file of its own) or No
    // (the drawing stays unsaved).
    void Draw(std::mt19937& rng)
    {
        if (!OpenToolWindow(ID_VECTOR_CREATE, g_VecCreateDlg, "the drawing window")) return;
        Modes().OnKeyDown('P', 1, 0);
        for (int k = 0; k < 2; ++k) {
            std::uniform_int_distribution<int> grid(4, 36);
            Click(Pixel(grid(rng) * 0.25, grid(rng) * 0.25));
        }
        Modes().OnKeyDown(VK_RETURN, 1, 0);
        EXPECT_GT(g_DxfVertexCount, drawn) << "the line drawn";
        drawn = g_DxfVertexCount;
        drawingUnsaved = true;
        const bool save = std::uniform_int_distribution<int>(0, 1)(rng) == 0;
        CloseAnswering([this] { Command(ID_VECTOR_CREATE); }, &drawingAnswer, save, DrawingFile(), false);
        EXPECT_EQ(g_VecCreateDlg, nullptr) << "the drawing window closed";
        if (save) {
            EXPECT_NE(ReadFileBytes(DrawingFile()), "") << "the drawing saved";
            drawingUnsaved = false;
        }
    }
    std::string DrawingFile() const { return data.File("drawing.DXF"); }

    // The flags a set just opened read from beside it: none unsaved.
    void TakeFlagsRead()
    {
        if (!flagsKept) return;
        EXPECT_EQ(g_TextFlagCount, FlagsInFile()) << "the flags read with " << current;
        flagsHeld = g_TextFlagCount;
        flagsUnsaved = false;
    }

    // A text flag added in the flag window at a free place; the window closed,
    // its question answered Yes (the flags saved beside the set), Yes on a
    // full disk (said, and the flags stay unsaved) or No (let go: kept, and
    // asked about no more).
    void AddFlag(std::mt19937& rng)
    {
        if (!OpenToolWindow(ID_TEXT_FLAGS, g_TextFlagDlg, "the text flag window")) return;
        DialogDriver window(ui, g_TextFlagDlg->GetSafeHwnd());
        window.Click(IDC_FLAG_ADD);
        double X = 5, Y = 5;
        FreePlace(rng, &X, &Y);
        Click(Pixel(X, Y));
        window.SetText(IDC_FLAG_LABEL, Name(rng));
        window.Click(IDC_FLAG_REGISTER);
        EXPECT_EQ(g_TextFlagCount, flagsHeld + 1) << "the flag added";
        flagsHeld = g_TextFlagCount;
        const int how = std::uniform_int_distribution<int>(0, 2)(rng);
        flagsAsked.clear();
        CloseAnswering([&window] { window.Click(IDC_FLAG_CLOSE); }, &flagAnswer, how < 2, FlagFile(), how == 1);
        EXPECT_EQ(g_TextFlagDlg, nullptr) << "the flag window closed";
        EXPECT_EQ(flagsAsked.size(), 1u) << "the flag window asks as it closes";
        if (how == 0) EXPECT_EQ(FlagsInFile(), flagsHeld) << "the flags saved";
        flagsUnsaved = how == 1;
    }

    void Check(const char* step)
    {
        SCOPED_TRACE(step);
        const Model now = ProgramData();
        EXPECT_EQ(Exact(now, model), "");
        EXPECT_EQ(TinNamesOnlyPoints(), "");
        EXPECT_EQ(g_RndPoints[g_RndCount + 1].clipCode, RND_END_MARK);
        if (!AsSaved(now, saved).empty()) EXPECT_TRUE(g_MainDoc->IsModified()) << "changed since the save";
        if (drawingKept) {
            EXPECT_EQ(g_DxfVertexCount, drawn) << "the drawing held";
            EXPECT_EQ((UnsavedParts() & DATA_PART_DRAWINGS) != 0, drawingUnsaved) << "whether the drawing is unsaved";
        }
        if (flagsKept) {
            EXPECT_EQ(g_TextFlagCount, flagsHeld) << "the text flags held";
            EXPECT_EQ(g_TextFlagsModified, flagsUnsaved) << "whether the text flags are unsaved";
        }
        // What the question would name: the parts that differ from the files, no other.
        if (partsNamed) {
            const uint32_t named = UnsavedParts() & DATA_PARTS_GROUND, differ = PartsDiffering(now, saved);
            EXPECT_EQ(Cp932ToUtf8(ModifiedPartNames(named & ~tinRun)), Cp932ToUtf8(ModifiedPartNames(differ & ~tinRun)));
            EXPECT_EQ(differ & tinRun & ~named, 0u) << "a TIN changed since the save is not named";
        }
    }
    // The question's parts as asked: "" when none was asked, else the names.
    static std::string PartsAsked(const std::vector<std::string>& asked)
    {
        if (asked.empty()) return "";
        const std::string& text = asked.back();
        const std::string lead = U8(u8"保存されていないデータ: ");
        const size_t at = text.find(lead);
        return at == std::string::npos ? "(none named)" : text.substr(at + lead.size());
    }

    // The set's end: the program quit, a new document or another set opened,
    // the question about unsaved data answered Yes, No or Cancel. It names just
    // the parts that differ from the files; Yes writes them (the set read again
    // equals the data held), No lets them go (the files stay as saved), Cancel
    // keeps the program and its data as they were.
    void End(std::mt19937& rng)
    {
        EndTool();
        const int how = std::uniform_int_distribution<int>(0, alignment.empty() ? 2 : 3)(rng);
        const int answer = std::array<int, 3>{IDYES, IDNO, IDCANCEL}[std::uniform_int_distribution<int>(0, 2)(rng)];
        // Yes on a disk that turns out full: the save fails, says so, and the end stops.
        const bool full = answer == IDYES && std::uniform_int_distribution<int>(0, 1)(rng) == 0;
        // The flags' question after the data's: Yes saves them beside the set.
        const bool saveFlags =
            flagsKept && !full && answer != IDCANCEL && std::uniform_int_distribution<int>(0, 1)(rng) == 0;
        const char* const hows[] = {"quit", "new", "open another set", "open an alignment set"};
        SCOPED_TRACE(std::string(hows[how]) + (answer == IDYES ? ", Yes" : answer == IDNO ? ", No" : ", Cancel") +
                     (full ? " on a full disk" : "") + (saveFlags ? ", flags saved" : ""));
        // An alignment set opened replaces the alignment and its sections
        // alone, and this sequence changes neither.
        const uint32_t changed =
            how == 3 ? 0 : PartsDiffering(model, saved) | (drawingUnsaved ? DATA_PART_DRAWINGS : 0u);
        // Yes saves the point set first, then the drawing in its save dialog.
        const bool pointsFirst = (changed | tinRun) & DATA_PARTS_POINT_SET;
        const bool drawingSaved = drawingUnsaved && how != 3 && answer == IDYES && !(full && pointsFirst);
        const int32_t flagsBefore = flagsHeld;
        const bool flagsReplaced = how != 3;
        const HWND frame = app.m_pMainWnd->m_hWnd;
        const std::string pointFile = ReadFileBytes(current);
        asked.clear();
        flagsAsked.clear();
        ui.ClearMessageBoxes();
        saveAnswer = answer;
        flagAnswer = saveFlags ? IDYES : IDNO;
        if (drawingSaved) ui.NextFileDialog({DrawingFile()});
        if (saveFlags && flagsUnsaved && flagsReplaced) ui.NextFileDialog({FlagFile()});
        const std::string drawingBefore = ReadFileBytes(DrawingFile());
        SimulateDiskFull(full);
        if (how == 0) Command(ID_APP_EXIT);
        else if (how == 1) Command(ID_FILE_NEW);
        else {
            app.OpenDocumentFile((how == 2 ? other : alignment).c_str());
            ui.Pump();
        }
        SimulateDiskFull(false);
        saveAnswer = flagAnswer = IDNO;
        EXPECT_LE(asked.size(), 1u);
        if (!asked.empty())
            EXPECT_EQ(asked[0].rfind(current.substr(current.rfind('/') + 1) + " ", 0), 0u) << asked[0];
        // A TIN made again since the save may be named though made alike.
        const uint32_t alike = tinRun & ~changed;
        std::string want = Cp932ToUtf8(ModifiedPartNames(changed)),
                    wantAlike = Cp932ToUtf8(ModifiedPartNames(changed | alike));
        const std::string got = PartsAsked(asked);
        EXPECT_TRUE(got == want || (alike && got == wantAlike)) << "asked about \"" << got << "\", want \"" << want << "\"";
        const bool failed = !asked.empty() && full;
        const bool cancelled = !asked.empty() && answer == IDCANCEL;
        if (flagsKept) {
            EXPECT_EQ(flagsAsked.size(), flagsUnsaved && flagsReplaced && !cancelled && !failed ? 1u : 0u)
                << "the question about the text flags";
            if (saveFlags && !flagsAsked.empty()) EXPECT_EQ(FlagsInFile(), flagsBefore) << "the flags saved";
        }
        if (drawingSaved && !cancelled && !failed)
            EXPECT_NE(ReadFileBytes(DrawingFile()), drawingBefore) << "the drawing saved";
        if (how == 3) {
            if (drawingKept) {
                EXPECT_EQ(g_DxfVertexCount, drawn) << "the drawing stays";
                EXPECT_EQ((ModifiedParts() & DATA_PART_DRAWINGS) != 0, drawingUnsaved) << "an unsaved drawing stays so";
            }
            // The alignment set read; the points and the flags stay as they were,
            // the flags as unsaved as before. Then the set opened again.
            EXPECT_GT(g_IpCount, 0) << "the alignment set read";
            EXPECT_EQ(Exact(ProgramData(), model), "") << "the points stay";
            if (flagsKept) {
                EXPECT_EQ(g_TextFlagCount, flagsHeld) << "the flags stay";
                EXPECT_EQ(g_TextFlagsModified, flagsUnsaved) << "unsaved flags stay unsaved";
            }
            if (!cancelled && !failed) tinRun = 0;
            Reopen();
            return;
        }
        if (!cancelled && !failed) tinRun = 0;
        EXPECT_EQ(IsWindow(frame) != FALSE, how != 0 || cancelled || failed) << "whether the program runs on";
        if (failed)
            EXPECT_GE(ui.MessageBoxes().size(), 2u) << "the failed save is said";
        if (cancelled || failed) {
            EXPECT_EQ(Exact(ProgramData(), model), "") << "the data stay";
            if (drawingKept) EXPECT_EQ(g_DxfVertexCount, drawn) << "the drawing stays";
            EXPECT_EQ(std::string(g_MainDoc->GetPathName()), current);
            EXPECT_EQ(ReadFileBytes(current), pointFile) << "the point file as saved before";
            return;
        }
        // The files as the end left them.
        if (IsWindow(frame)) Open(current);
        else {
            ASSERT_TRUE(Start({current.c_str()}));
            PlanView();
        }
        steps.clear();
        const Model read = ProgramData();
        EXPECT_EQ(AsSaved(read, !asked.empty() && answer == IDYES ? model : saved), "")
            << "the set read from " << current << " after the end";
        model = saved = read;
        TakeFlagsRead();
        TakeDrawingRead();
        ui.ClearMessageBoxes();
    }

    // The user's answers: Yes to every question (delete the point, make the
    // breakline, the whole TIN when the breakline window closes), but No to
    // saving the changes before another set is opened, to the whole TIN offered
    // after a breakline and to the duplicate point check, and the chosen answer
    // to replacing a TIN.
    void AnswerQuestions()
    {
        ui.OnMessageBox([this](const MessageBoxRecord& box) {
            const UINT buttons = box.type & 0xF;
            if (buttons == MB_OK) return;
            int answer = buttons == MB_OKCANCEL ? IDOK : IDYES;
            if (box.text.find(U8(u8"への変更を保存しますか?")) != std::string::npos) {
                asked.push_back(box.text);
                answer = saveAnswer;
            }
            if (box.text.find(U8(u8"三角網が既に作成されています")) != std::string::npos) answer = replaceTin;
            if (box.text.find(U8(u8"全体三角網計算を行いますか")) != std::string::npos) answer = IDNO;
            if (box.text.find(U8(u8"重複点チェックを実行する場合")) != std::string::npos) answer = IDNO;
            if (box.text.find(U8(u8"作成したDXFデータを保存しますか")) != std::string::npos) answer = drawingAnswer;
            if (box.text.find(U8(u8"テキストフラグデータを保存しますか")) != std::string::npos) {
                flagsAsked.push_back(box.text);
                answer = flagAnswer;
            }
            ui.AnswerMessageBoxes({answer});
        });
    }

    void Run(uint32_t seed, int steps, bool ends = false)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        AnswerQuestions();
        std::mt19937 rng(seed);
        for (int step = 0; step < steps && !HasFailure(); ++step) {
            const int what = std::uniform_int_distribution<int>(0, 99)(rng);
            const char* name;
            if (ends && std::uniform_int_distribution<int>(0, 4)(rng) == 0) End(rng), name = "end";
            else if (flagsKept && std::uniform_int_distribution<int>(0, 9)(rng) == 0) AddFlag(rng), name = "text flag";
            else if (drawingKept && std::uniform_int_distribution<int>(0, 4)(rng) == 0) Draw(rng), name = "drawing";
            else if (what < 25) AddPoint(rng), name = "add";
            else if (what < 40) DeletePoint(rng), name = "delete";
            else if (what < 55) EditPoint(rng, false), name = "height and name";
            else if (what < 65) EditPoint(rng, true), name = "move";
            else if (what < 75) MakeTin(rng), name = "TIN";
            else if (what < 80) BreaklineSession(rng), name = "breakline window";
            else if (what < 87) Save(), name = "save";
            else if (what < 90) SaveAs(), name = "save as";
            else if (what < 93) Merge(rng), name = "merge";
            else Reopen(), name = "reopen";
            ui.ClearMessageBoxes();
            Check((std::to_string(step) + " " + name).c_str());
        }
    }

    std::string current, other;
    std::string alignment;             // an alignment set to open among the ends ("": none)
    bool flagsKept = false;            // text flags among the steps, their model kept
    int32_t flagsHeld = 0;             // the text flags held
    bool flagsUnsaved = false;         // whether the flags' question would be asked
    int flagAnswer = IDNO;             // to that question
    std::vector<std::string> flagsAsked;   // that question as asked
    bool drawingKept = false;          // lines drawn among the steps, the drawing's model kept
    int32_t drawn = 0;                 // the drawing's records held
    bool drawingUnsaved = false;       // whether the question would name the drawing
    int drawingAnswer = IDNO;          // to the drawing window's question as it closes
    int replaceTin = IDYES;
    int saveAnswer = IDNO;             // to the question about unsaved data
    std::vector<std::string> asked;    // that question as asked
    bool partsNamed = false;           // each step checks what the question would name
    uint32_t tinRun = 0;               // DATA_PART_TIN once a TIN was made since the save
    Model saved, model;
    std::vector<std::pair<Model, Model>> steps;   // the breakline window's history: before and after
    int copies = 0;
};

} // namespace

TEST_F(RandomEditSequences, FixedSeeds)
{
    StartWithSite();
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        if (HasFailure()) break;
        Run(seed, 120);
    }
}


TEST_F(RandomEditSequences, SessionEnds)
{
    StartWithSite();
    other = data.File("other.RND");
    std::filesystem::copy_file(current, other);
    std::filesystem::copy_file(data.File("site.BND"), data.File("other.BND"));
    partsNamed = true;
    for (uint32_t seed : {11u, 12u, 13u}) {
        if (HasFailure()) break;
        Run(seed, 80, true);
    }
}

// The same ends with text flags added among the edits and an alignment set
// opened among the ends.
TEST_F(RandomEditSequences, SessionEndsWithTextFlagsAndAnAlignmentSet)
{
    StartWithSetsToOpen();
    flagsKept = true;
    TakeFlagsRead();
    for (uint32_t seed : {21u, 22u}) {
        if (HasFailure()) break;
        Run(seed, 80, true);
    }
}

// The same with lines drawn in the drawing window among the edits.
TEST_F(RandomEditSequences, SessionEndsWithADrawing)
{
    StartWithSetsToOpen();
    flagsKept = drawingKept = true;
    TakeFlagsRead();
    TakeDrawingRead();
    for (uint32_t seed : {31u, 32u}) {
        if (HasFailure()) break;
        Run(seed, 60, true);
    }
}
