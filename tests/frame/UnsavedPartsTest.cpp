// What of the document is unsaved, part by part, with the program as a user
// drives it: what each kind of save leaves unsaved and which files it writes;
// the question at the end, on opening, on a new document and on reading an
// alignment set, naming the unsaved parts; Yes saving each through its own
// save, No letting them go, Cancel keeping the program as it was. Headless,
// scripted dialogs and answers, private program and data folders.

#include "tests/frame/ProgramFixture.h"
#include "tests/frame/TurnAlignment.h"

#include "app/DocFileShared.h"
#include "app/PickLists.h"
#include "app/UndoHistory.h"
#include "alignment/IpPoints.h"
#include "alignment/XyChangeDlg.h"
#include "app/UnsavedParts.h"
#include "mesh/MeshFiles.h"
#include "mesh/MeshModel.h"
#include "modes/ModeHolder.h"
#include "modes/PendingServices.h"
#include "modes/ToolWindows.h"
#include "platform/fs/FsTestSwitches.h"
#include "sections/SectionStore.h"
#include "tests/mesh/SmallMesh.h"
#include "tests/support/Utf8.h"
#include "ui/RTestDlg.h"
#include "ui/Set19.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace {

constexpr int SECTION_CALC_DIALOG = 2040, SECTION_CALC_START = 2177;
constexpr int IDD_BND_AUTO = 1987, IDC_DISTANCE = 1563, IDC_RUN = 2126;
constexpr UINT ID_OUTLINE_AUTO = 2331;
constexpr int IDC_ZONE = 1200, IDC_SHOWCASE_ZONE = 2477;
constexpr int STATION_CALC_DIALOG = 2097, IDC_STATION_PITCH = 1502, IDC_START_NUMBER = 1503;
constexpr int IDC_XY_RUN = 1467;
constexpr int IDC_BREAKLINE_SAVE_STATE = 1076, IDC_BREAKLINE_CREATE = 1048, IDC_BREAKLINE_BACK = 1052;

using FolderFiles = std::map<std::string, std::string>;   // name -> bytes

class UnsavedPartsTest : public ProgramTest {
protected:
    void TearDown() override
    {
        CloseSectionWindows();
        g_IpCount = g_RsnStationCount = g_OdnCount = 0;
        g_MeshValid = 0;
        ProgramTest::TearDown();
    }
    // The demo site opened and its TIN made.
    void StartWithTin(const std::string& site)
    {
        ASSERT_TRUE(Start({site.c_str()}));
        ui.AnswerMessageBoxes({IDOK});   // the time it took
        Command(ID_TIN_CALC);
        ASSERT_NE(g_TriValid, 0);
        frame = app.m_pMainWnd->m_hWnd;
    }
    // The demo site with its TIN, the road and a 40 m mesh of 10 m cells.
    void StartWithTinRoadAndMesh(const std::string& site)
    {
        StartWithTin(site);
        MakeRoad();
        g_MeshValid = 1;
        g_MeshLength = g_MeshWidth = 40.0;
        g_MeshPitchL = g_MeshPitchW = 10.0;
    }
    // A road across the demo site with stations every 20 m, made in the station dialog.
    void MakeRoad()
    {
        MakeDemoRoad(ui, [this] { Command(ID_STATION_CALC); });
        ASSERT_GT(g_RsnStationCount, 20);
    }
    // The question the program asks before the data held give way.
    static std::string Question(const char* name, const char8_t* parts)
    {
        return std::string(name) + U8(u8" への変更を保存しますか?\n\n保存されていないデータ: ") + U8(parts);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const MessageBoxRecord& box : ui.MessageBoxes()) texts.push_back(box.text);
        return texts;
    }
    bool Running() const { return IsWindow(frame); }
    // command run on the data folder's file with these answers to its message boxes.
    void ReadAnswering(UINT command, const char* file, std::initializer_list<int> answers)
    {
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes(answers);
        ui.NextFileDialog({data.File(file)});
        Command(command);
    }
    // The files of the data folder but the lock of the open data set.
    FolderFiles Files() const
    {
        FolderFiles out;
        for (const auto& e : std::filesystem::directory_iterator(data.Path()))
            if (e.path().extension() != ".~lock") out[e.path().filename().string()] = ReadFileBytes(e.path().string());
        return out;
    }
    // The names whose bytes differ between before and after (new files included).
    static std::set<std::string> Changed(const FolderFiles& before, const FolderFiles& after)
    {
        std::set<std::string> names;
        for (const auto& [name, bytes] : after) {
            const auto it = before.find(name);
            if (it == before.end() || it->second != bytes) names.insert(name);
        }
        return names;
    }
    // The breakline window opened with its save box on and a chord made across
    // the site from one outline point to the opposite one: the window (null
    // when it did not open).
    HWND MakeChordBreakline()
    {
        Command(ID_TIN_BREAKLINE);
        if (!g_BreakLineDlg) return nullptr;
        DialogDriver window(ui, g_BreakLineDlg->m_hWnd);
        window.SetCheck(IDC_BREAKLINE_SAVE_STATE, true);
        g_PickList2[0] = 2;
        g_PickList2[1] = g_BndList[1];
        g_PickList2[2] = g_BndList[1 + g_BndList[0] / 2];
        UpdateBreakLineButtons();
        ui.AnswerMessageBoxes({IDYES});   // the question; "計算が終了しました。" has one button
        window.Click(IDC_BREAKLINE_CREATE);
        return g_BreakLineDlg ? g_BreakLineDlg->m_hWnd : nullptr;
    }
    // The TIN lines of the ".TRI" beside the point file at path (-1 when there is none).
    static int64_t SavedTinLines(const std::string& path)
    {
        std::vector<stTriLine> lines;
        return ReadTriCompanion(path.c_str(), &lines) == 1 ? static_cast<int64_t>(lines.size()) : -1;
    }

    HWND frame = nullptr;
};

} // namespace

// The day of the report: a TIN, then an alignment set read, its sections
// computed from the TIN and saved with it. The save of the alignment set
// leaves the TIN unsaved: the end asks for it, by name, and Yes writes it.
TEST_F(UnsavedPartsTest, AnAlignmentSaveLeavesTheTinUnsavedAndTheEndAsksForIt)
{
    const std::string site = CopyDemo();
    ASSERT_TRUE(Start({site.c_str()}));
    frame = app.m_pMainWnd->m_hWnd;
    // The road saved as a set of its own before the day.
    MakeRoad();
    ui.NextFileDialog({data.File("road.ALG")});
    Command(ID_FILE_SAVE_ALG);
    ASSERT_EQ(ModifiedParts(), 0u);

    ui.AnswerMessageBoxes({IDOK});
    Command(ID_TIN_CALC);
    ASSERT_NE(g_TriValid, 0);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_TIN));
    // 縦横断データ読込: the alignment held is saved, so nothing is asked.
    ui.ClearMessageBoxes();
    ui.NextFileDialog({data.File("road.ALG")});
    Command(ID_ROUTE_READ);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_TIN));
    // 三角網縦横断計算, はい to its question: the alignment set is saved with the sections.
    ui.OnModal(SECTION_CALC_DIALOG, [](DialogDriver& d) { d.Click(SECTION_CALC_START); });
    ui.AnswerMessageBoxes({IDYES});
    ui.NextFileDialog({data.File("road.ALG")});
    Command(ID_JODN_CALC);
    ASSERT_GT(g_OdnCount, 0);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_TIN));
    const FolderFiles saved = Files();
    ASSERT_FALSE(saved.at("road.ODN").empty());
    EXPECT_EQ(saved.count("site.TRI"), 0u);

    // ファイル > 終了 asks, naming the TIN alone; Cancel keeps the program and writes nothing.
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDCANCEL});
    Command(ID_APP_EXIT);
    EXPECT_EQ(Texts(), std::vector<std::string>{Question("site.RND", u8"三角網")});
    ASSERT_TRUE(Running());
    EXPECT_EQ(Files(), saved);

    // Yes saves the point set, the TIN with it, and the program ends; the alignment set stays as saved.
    const int32_t lines = g_TriLineCount;
    ui.AnswerMessageBoxes({IDYES});
    Command(ID_APP_EXIT);
    EXPECT_FALSE(Running());
    EXPECT_EQ(SavedTinLines(site), lines);
    const FolderFiles after = Files();
    for (const char* name : {"road.ALG", "road.RSN", "road.ODN", "road.JDN"}) EXPECT_EQ(after.at(name), saved.at(name)) << name;
}

// The TIN command may change the points' file flags besides the TIN: a new TIN
// marks the points outside the outline in the second flag, a merged one clears
// the first flag of the outline points. The points are then named with the TIN.
TEST_F(UnsavedPartsTest, ATinRunThatChangesThePointFlagsMarksThePoints)
{
    StartWithTin(CopyDemo());
    const std::vector<int32_t> found = PointsInsideOutline(1);
    ASSERT_EQ(found.size(), 1u);
    const int32_t inside = found[0];
    const int32_t corner = g_BndList[1];
    const struct {
        const char* name;
        std::function<void()> held;   // the flags as a file could hold them
        int answer;                   // to the question about the TIN held
        uint32_t parts;
    } cases[] = {
        {"new, as read", [] {}, IDYES, DATA_PART_TIN},
        {"new, a point inside marked outside", [&] { g_RndPoints[inside].flag2 = 1; }, IDYES,
         DATA_PART_TIN | DATA_PART_POINTS},
        {"merged, as read", [] {}, IDNO, DATA_PART_TIN},
        {"merged, an outline point left out", [&] { g_RndPoints[corner].flag1 = 1; }, IDNO,
         DATA_PART_TIN | DATA_PART_POINTS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.held();
        MarkUnmodified(DATA_PARTS_ALL);
        ui.AnswerMessageBoxes({c.answer, IDOK});   // the TIN held; the time it took
        Command(ID_TIN_CALC);
        ASSERT_NE(g_TriValid, 0);
        EXPECT_EQ(ModifiedParts(), c.parts);
    }
}

// An outline traced and a TIN made on a second data set: opening the first one
// again asks about both; Yes writes them beside the second set's points.
TEST_F(UnsavedPartsTest, AnOutlineAndATinOnASecondSetAreAskedAboutAndSavedWithIt)
{
    const std::string first = CopyDemo();
    const std::string second = data.File("second.RND");
    std::filesystem::copy_file(SampleFilePath("demo_site.RND"), second);
    ASSERT_TRUE(Start({first.c_str()}));
    const FolderFiles before = Files();
    ui.ClearMessageBoxes();
    ASSERT_NE(app.OpenDocumentFile(second.c_str()), nullptr);
    ui.Pump();
    EXPECT_TRUE(ui.MessageBoxes().empty()) << "nothing of the first set was changed";
    ASSERT_EQ(g_BndList[0], 0);

    ui.OnModal(IDD_BND_AUTO, [](DialogDriver& d) {
        d.SetText(IDC_DISTANCE, "40");
        d.Click(IDC_RUN);
    });
    Command(ID_OUTLINE_AUTO);
    ASSERT_GE(g_BndList[0], 3);
    ui.AnswerMessageBoxes({IDOK});
    Command(ID_TIN_CALC);
    ASSERT_NE(g_TriValid, 0);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_OUTLINE | DATA_PART_TIN));
    const int32_t outline = g_BndList[0], lines = g_TriLineCount;

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    ASSERT_NE(app.OpenDocumentFile(first.c_str()), nullptr);
    ui.Pump();
    ASSERT_FALSE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.MessageBoxes()[0].text, Question("second.RND", u8"外周、三角網"));
    EXPECT_EQ(ModifiedParts(), 0u);
    EXPECT_EQ(g_BndList[0], DEMO_OUTLINE);   // the first set as it is on disk
    // Written beside the second set's points; the first set's files untouched.
    const std::set<std::string> changed = Changed(before, Files());
    EXPECT_TRUE(changed.count("second.BND") && changed.count("second.TRI"));
    for (const std::string& name : changed) EXPECT_EQ(name.rfind("second.", 0), 0u) << name;
    EXPECT_EQ(SavedTinLines(second), lines);
    ASSERT_NE(app.OpenDocumentFile(second.c_str()), nullptr);
    ui.Pump();
    EXPECT_EQ(g_BndList[0], outline);
    EXPECT_EQ(g_TriLineCount, lines);
}

// Every kind of save with the TIN, the alignment and the mesh unsaved: what it
// wrote, and what it leaves unsaved.
TEST_F(UnsavedPartsTest, EachSaveWritesItsOwnFilesAndLeavesTheOtherPartsUnsaved)
{
    const std::string site = CopyDemo();
    StartWithTinRoadAndMesh(site);
    constexpr uint32_t HELD = DATA_PART_TIN | DATA_PART_ALIGNMENT | DATA_PART_MESH;
    struct Case {
        const char* name;
        std::function<void()> save;
        uint32_t left;                    // unsaved afterwards
        std::set<std::string> written;    // files of the data folder new or changed by the save
        const char* set;                  // the only files it may change are "<set>.*"
    };
    const Case cases[] = {
        {"ランダムデータを上書き保存", [&] { Command(ID_FILE_SAVE); }, DATA_PART_ALIGNMENT | DATA_PART_MESH,
         {"site.TRI"}, "site"},
        {"ランダムデータに名前を付けて保存",
         [&] {
             ui.NextFileDialog({data.File("copy.RND")});
             Command(ID_FILE_SAVE_AS);
         },
         DATA_PART_ALIGNMENT | DATA_PART_MESH, {"copy.RND", "copy.BND", "copy.TRI"}, "copy"},
        {"縦横断データ保存",
         [&] {
             ui.NextFileDialog({data.File("road.ALG")});
             Command(ID_FILE_SAVE_ALG);
         },
         DATA_PART_TIN | DATA_PART_MESH, {"road.ALG", "road.RSN", "road.YSO"}, "road"},
        {"メッシュ保存",
         [&] {
             ui.NextFileDialog({data.File("grid.MSH")});
             Command(ID_MESH_FILE_SAVE);
         },
         DATA_PART_TIN | DATA_PART_ALIGNMENT, {"grid.MSH"}, "grid"},
        {"a point save that finds the disk full",
         [&] {
             SimulateDiskFull(true);
             Command(ID_FILE_SAVE);
             SimulateDiskFull(false);
         },
         HELD, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkModified(HELD);
        const FolderFiles before = Files();
        ui.ClearMessageBoxes();
        c.save();
        EXPECT_EQ(ModifiedParts(), c.left);
        // A rewrite of what a file held may leave its bytes as they were: the
        // files written are among those changed, and nothing of another set is.
        const std::set<std::string> changed = Changed(before, Files());
        for (const std::string& name : c.written) EXPECT_TRUE(changed.count(name)) << name;
        for (const std::string& name : changed)
            EXPECT_TRUE(c.set && name.rfind(std::string(c.set) + ".", 0) == 0) << name;
    }
}

// A new document and an alignment read ask before the data held give way:
// Cancel keeps everything, No lets the unsaved part go without a file written.
TEST_F(UnsavedPartsTest, NewAndAlignmentReadAskAndCancelKeepsWhileNoLetsGo)
{
    const std::string site = CopyDemo();
    StartWithTin(site);
    const int32_t lines = g_TriLineCount;
    const FolderFiles files = Files();

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDCANCEL});
    Command(ID_FILE_NEW);
    EXPECT_EQ(Texts(), std::vector<std::string>{Question("site.RND", u8"三角網")});
    EXPECT_EQ(g_TriLineCount, lines);
    EXPECT_EQ(std::string(g_MainDoc->GetPathName()), site);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_TIN));

    ui.AnswerMessageBoxes({IDNO});
    Command(ID_FILE_NEW);
    EXPECT_NE(Title().find(U8(u8"配布用データ")), std::string::npos);
    EXPECT_EQ(ModifiedParts(), 0u);
    EXPECT_EQ(Files(), files);

    // An alignment made and not saved: reading another one asks about it alone.
    for (const char* ext : {".ALG", ".RSN", ".YSO", ".RUT", ".ODN", ".JDN", ".QDN"})
        std::filesystem::copy_file(TestDataPath("alignment", (std::string("golden/set") + ext).c_str()),
                                   data.File(std::string("set") + ext));
    MakeRoad();
    MarkModified(DATA_PART_TIN);
    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDCANCEL});
    ui.NextFileDialog({data.File("set.ALG")});
    Command(ID_ROUTE_READ);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string& asked = ui.MessageBoxes()[0].text;
    EXPECT_EQ(asked.substr(asked.find('\n')), U8(u8"\n\n保存されていないデータ: 路線"));
    EXPECT_EQ(g_IpCount, 3);
    EXPECT_STREQ(g_IpPoints[1].name, "BP");

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    ui.NextFileDialog({data.File("set.ALG")});
    Command(ID_ROUTE_READ);
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(std::string(g_IpPoints[1].name), "BP");
    // What the read replaced matches its files; the TIN is still unsaved.
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_TIN));
}

// ファイル > 新規 replaces the point set and the drawing, ファイル > 開く of a point
// file all but the mesh: each asks about what it replaces alone, nothing when
// only what it keeps is unsaved, and what it keeps stays unsaved for the end.
TEST_F(UnsavedPartsTest, NewAndOpenAskOnlyAboutWhatTheyReplace)
{
    const std::string site = CopyDemo();
    StartWithTinRoadAndMesh(site);
    MarkModified(DATA_PART_MESH | DATA_PART_DRAWINGS);
    const int32_t ips = g_IpCount;
    // The unsaved parts the first question of a step names.
    const auto asked = [this] {
        const std::string text = ui.MessageBoxes().empty() ? std::string() : ui.MessageBoxes()[0].text;
        const size_t at = text.find(U8(u8"保存されていないデータ: "));
        return at == std::string::npos ? text : text.substr(at);
    };
    const auto named = [](const char8_t* parts) { return U8(u8"保存されていないデータ: ") + U8(parts); };

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_FILE_NEW);
    EXPECT_EQ(asked(), named(u8"三角網、作成したDXFデータ"));
    EXPECT_EQ(g_IpCount, ips);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_ALIGNMENT | DATA_PART_MESH));

    ui.ClearMessageBoxes();
    Command(ID_FILE_NEW);
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_ALIGNMENT | DATA_PART_MESH));

    ReadAnswering(ID_FILE_OPEN, "site.RND", {IDNO});
    EXPECT_EQ(asked(), named(u8"路線"));
    EXPECT_EQ(std::string(g_MainDoc->GetPathName()), site);
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_MESH));

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDCANCEL});
    Command(ID_APP_EXIT);
    EXPECT_EQ(asked(), named(u8"メッシュ"));
    EXPECT_TRUE(Running());
}

// Yes saves each unsaved part through its own save, the point set first; a
// save dialog cancelled on the way keeps the program, with what was saved saved.
TEST_F(UnsavedPartsTest, YesSavesEachPartAndACancelledSaveDialogKeepsTheProgram)
{
    const std::string site = CopyDemo();
    StartWithTin(site);
    MakeRoad();
    ASSERT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_TIN | DATA_PART_ALIGNMENT));

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    ui.NextFileDialogCancel();
    Command(ID_APP_EXIT);
    EXPECT_EQ(Texts(), std::vector<std::string>{Question("site.RND", u8"三角網、路線")});
    ASSERT_TRUE(Running());
    ASSERT_EQ(ui.FileDialogs().size(), 1u);
    EXPECT_EQ(Cp932ToUtf8(ui.FileDialogs()[0].title), U8(u8"路線ファイルの選択"));
    EXPECT_EQ(SavedTinLines(site), g_TriLineCount);
    EXPECT_FALSE(std::filesystem::exists(data.File("road.ALG")));
    EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_ALIGNMENT));

    ui.ClearMessageBoxes();
    ui.AnswerMessageBoxes({IDYES});
    ui.NextFileDialog({data.File("road.ALG")});
    Command(ID_APP_EXIT);
    EXPECT_EQ(Texts(), std::vector<std::string>{Question("site.RND", u8"路線")});
    EXPECT_FALSE(Running());
    EXPECT_FALSE(ReadFileBytes(data.File("road.ALG")).empty());
    EXPECT_FALSE(ReadFileBytes(data.File("road.RSN")).empty());
}

// A breakline made and the data set saved, then taken back (元に戻す of the main
// window, or the breakline window's own back button): the data held differ from
// the files again, so the end asks for them and Yes writes them.
TEST_F(UnsavedPartsTest, AnUndoAfterASaveLeavesWhatItPutBackUnsaved)
{
    if (!CUndoTempFile(UNDO_KIND_POINTS).HasDiskRoom(1 << 20))
        GTEST_SKIP() << "the temporary folder's disk is more than nine tenths full";
    const std::string site = CopyDemo();
    StartWithTin(site);
    Command(ID_FILE_SAVE);
    ASSERT_EQ(ModifiedParts(), 0u);
    const std::string points = ReadFileBytes(site);
    const int64_t lines = SavedTinLines(site);
    struct TakeBack {
        const char* name;
        std::function<void(DialogDriver&)> back;
        std::vector<int> closeAnswers;   // closing the window asks while its step is held
    };
    const TakeBack ways[] = {
        {"元に戻す", [this](DialogDriver&) { Command(ID_VIEW_UNDO); }, {IDNO}},
        {"戻る", [](DialogDriver& window) { window.Click(IDC_BREAKLINE_BACK); }, {}},
    };
    for (const TakeBack& way : ways) {
        SCOPED_TRACE(way.name);
        const HWND breaklines = MakeChordBreakline();
        ASSERT_NE(breaklines, nullptr);
        DialogDriver window(ui, breaklines);
        ASSERT_NE(ModifiedParts(), 0u);
        ui.ClearMessageBoxes();
        Command(ID_FILE_SAVE);
        ASSERT_EQ(ModifiedParts(), 0u);
        ASSERT_NE(ReadFileBytes(site), points);

        way.back(window);
        // The outline put back is the ring saved: not asked about.
        EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_POINTS | DATA_PART_TIN));
        ui.AnswerMessageBoxes(way.closeAnswers);   // no whole TIN
        Command(ID_TIN_BREAKLINE);
        ASSERT_EQ(g_BreakLineDlg, nullptr);
        // Yes to the end's question writes the data as taken back.
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes({IDYES});
        Command(ID_FILE_NEW);
        EXPECT_EQ(Texts(), std::vector<std::string>{Question("site.RND", u8"ランダムデータ、三角網")});
        EXPECT_EQ(ReadFileBytes(site), points);
        EXPECT_EQ(SavedTinLines(site), lines);
        ASSERT_NE(app.OpenDocumentFile(site.c_str()), nullptr);
        ui.Pump();
    }
}

// A breakline made on the saved data set and taken back by the breakline
// window's back button before any save: the data held are those of the files again, so the end asks nothing and the set
// counts as unchanged; a part changed before the breakline stays asked about.
TEST_F(UnsavedPartsTest, AnUndoBackToTheSavedDataLeavesNothingUnsaved)
{
    if (!CUndoTempFile(UNDO_KIND_POINTS).HasDiskRoom(1 << 20))
        GTEST_SKIP() << "the temporary folder's disk is more than nine tenths full";
    const std::string site = CopyDemo();
    StartWithTin(site);
    const struct {
        const char* name;
        bool heightChanged;   // a point's height changed (and left unsaved) first
    } ways[] = {{"the saved data", false}, {"a height changed before", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        Command(ID_FILE_SAVE);
        ASSERT_EQ(ModifiedParts(), 0u);
        if (way.heightChanged) {
            g_RndPoints[g_BndList[2]].Z += 1.0;
            MarkModified(DATA_PART_POINTS);
        }
        const HWND breaklines = MakeChordBreakline();
        ASSERT_NE(breaklines, nullptr);
        DialogDriver window(ui, breaklines);
        ASSERT_NE(ModifiedParts() & DATA_PART_TIN, 0u);

        window.Click(IDC_BREAKLINE_BACK);
        Command(ID_TIN_BREAKLINE);
        ASSERT_EQ(g_BreakLineDlg, nullptr);
        EXPECT_EQ(ModifiedPartNames(ModifiedParts()), ModifiedPartNames(way.heightChanged ? DATA_PART_POINTS : 0));
        EXPECT_EQ(g_MainDoc->IsModified() != FALSE, way.heightChanged);
        ui.ClearMessageBoxes();
        if (way.heightChanged) ui.AnswerMessageBoxes({IDCANCEL});
        EXPECT_EQ(g_MainDoc->SaveModified() != FALSE, !way.heightChanged);
        EXPECT_EQ(Texts(), way.heightChanged ? std::vector<std::string>{Question("site.RND", u8"ランダムデータ")}
                                             : std::vector<std::string>{});
        if (way.heightChanged) g_RndPoints[g_BndList[2]].Z -= 1.0;
    }
}

// Reading a mesh file replaces the mesh held: its unsaved changes are asked
// about first, as a read of an alignment set asks about the alignment. Cancel
// keeps the mesh held and unsaved; No reads the file.
TEST_F(UnsavedPartsTest, AMeshReadAsksAboutTheUnsavedMeshFirst)
{
    const std::string site = CopyDemo();
    ASSERT_TRUE(Start({site.c_str()}));
    // A mesh with heights and volumes, saved as a mesh file and as a volume file.
    g_MeshValid = 1;
    g_MeshLength = g_MeshWidth = 40.0;
    g_MeshPitchL = g_MeshPitchW = 10.0;
    FillSmallMesh();
    ASSERT_TRUE(WriteMvoFile(data.File("other.MVO").c_str()));
    ui.NextFileDialog({data.File("other.MSH")});
    Command(ID_MESH_FILE_SAVE);
    ASSERT_EQ(ModifiedParts(), 0u);

    // A mesh file read is the mesh saved; a volume file holds no mesh file, so
    // the mesh it gives stays to be saved.
    const struct {
        UINT command;
        const char* file;
        uint32_t unsavedAfter;
    } reads[] = {{ID_MESH_FILE_OPEN, "other.MSH", 0u}, {ID_MESH_VOLUME_OPEN, "other.MVO", DATA_PART_MESH}};
    for (const auto& read : reads) {
        SCOPED_TRACE(read.file);
        // The mesh held changed since.
        g_MeshPitchL = g_MeshPitchW = 5.0;
        MarkModified(DATA_PART_MESH);

        ReadAnswering(read.command, read.file, {IDCANCEL});
        EXPECT_EQ(Texts(), std::vector<std::string>{Question("site.RND", u8"メッシュ")});
        EXPECT_EQ(g_MeshPitchL, 5.0);
        EXPECT_EQ(ModifiedParts(), static_cast<uint32_t>(DATA_PART_MESH));

        ReadAnswering(read.command, read.file, {IDNO});
        EXPECT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(g_MeshPitchL, 10.0);
        EXPECT_EQ(ModifiedParts(), read.unsavedAfter);
    }
}

// The route reads that replace the alignment held (路線SIMA読込, the road or track
// XML, the as-built XML) ask about its unsaved changes first: Cancel keeps it,
// No lets it go for the file's.
TEST_F(UnsavedPartsTest, ARouteReadAsksAboutTheUnsavedAlignmentFirst)
{
    const std::string site = CopyDemo();
    ASSERT_TRUE(Start({site.c_str()}));
    MakeRoad();
    ui.NextFileDialog({data.File("route.SIM")});
    Command(ID_ROUTE_SIMA_WRITE);
    ASSERT_TRUE(WriteFileBytes(data.File("road.xml"), "<IntermediatePnts>\n<IntermediatePnt Name=\"No.0\" x=\"1\" "
                                                      "y=\"2\" CumulativeDist=\"0\"/>\n</IntermediatePnts>\n"));
    ASSERT_TRUE(WriteFileBytes(data.File("built.xml"),
                               "<rgm:RoadGm>\n<rgm:Alignment Name=\"A\">\n<rgm:ElementPnts>\n"
                               "<rgm:ElementPnt Name=\"BP\" x=\"1\" y=\"2\"/>\n</rgm:ElementPnts>\n<rgm:PIs>\n"
                               "<rgm:PI Name=\"IP1\" x=\"5\" y=\"6\"/>\n</rgm:PIs>\n</rgm:Alignment>\n</rgm:RoadGm>\n"));
    const struct {
        UINT command;
        const char* file;
        int afterRead;   // the answer to what the read says or asks next
    } reads[] = {{ID_ROUTE_SIMA_READ, "route.SIM", IDOK},
                 {ID_ROAD_GM_IMPORT, "road.xml", IDNO},
                 {ID_TS_AS_BUILT_IMPORT, "built.xml", IDOK}};
    for (const auto& read : reads) {
        SCOPED_TRACE(read.file);
        // The alignment held, changed since it was saved.
        std::snprintf(g_IpPoints[1].name, sizeof g_IpPoints[1].name, "%s", "HELD");
        g_IpCount = std::max(g_IpCount, 2);
        MarkModified(DATA_PART_ALIGNMENT);

        ReadAnswering(read.command, read.file, {IDCANCEL});
        EXPECT_EQ(Texts(), std::vector<std::string>{Question("site.RND", u8"路線")});
        EXPECT_STREQ(g_IpPoints[1].name, "HELD");
        EXPECT_TRUE(ModifiedParts() & DATA_PART_ALIGNMENT);

        ReadAnswering(read.command, read.file, {IDNO, read.afterRead});
        EXPECT_EQ(Texts().at(0), Question("site.RND", u8"路線"));
        EXPECT_TRUE(g_IpCount == 0 || std::string(g_IpPoints[1].name) != "HELD");
    }
}

// A change that no command marked is still found at the question: the points,
// the outline, the TIN and the alignment are compared with what they held when
// last read, saved or emptied. A change put back, and work fields the files do
// not hold, count as nothing.
TEST_F(UnsavedPartsTest, AChangeNoCommandMarkedIsFoundByItsContentAndAsked)
{
    StartWithTin(CopyDemo());
    MakeRoad();
    ASSERT_GE(g_BndList[0], 3);
    ASSERT_GE(g_IpCount, 2);
    MarkUnmodified(DATA_PARTS_ALL);
    g_MainDoc->SetModifiedFlag(FALSE);
    const struct {
        const char* name;
        std::function<void()> change;   // made twice: the second puts it back
        const char8_t* parts;           // named in the question; null: none asked
    } cases[] = {
        {"a point's height", [] { g_RndPoints[1].Z = -g_RndPoints[1].Z; }, u8"ランダムデータ"},
        {"a point's name", [] { g_RndPoints[2].name[0] ^= 0x01; }, u8"ランダムデータ"},
        {"two outline points swapped", [] { std::swap(g_BndList[1], g_BndList[2]); }, u8"外周"},
        {"a TIN line's apexes swapped", [] { std::swap(g_TriLines[1].left, g_TriLines[1].right); }, u8"三角網"},
        // The TIN's file holds its lines alone: a point added beside it leaves the TIN as saved.
        {"a point added",
         [] {
             static bool added = false;
             added = !added;
             if (added) {
                 if (g_RndCapacity < g_RndCount + 2) {
                     ASSERT_EQ(ResizeRndArray(g_RndCount + 2), 0);
                     g_RndCapacity = g_RndCount + 2;
                 }
                 g_RndPoints[g_RndCount + 1] = g_RndPoints[1];
                 g_RndPoints[g_RndCount + 1].X += 0.5;
                 ++g_RndCount;
             } else {
                 --g_RndCount;
             }
             WriteRndEndRecord(g_RndPoints, g_RndCount);
         },
         u8"ランダムデータ"},
        {"an IP moved", [] { g_IpPoints[1].x = -g_IpPoints[1].x; }, u8"路線"},
        {"a station's name", [] { g_RsnStations[1].name[0] ^= 0x01; }, u8"路線"},
        {"a point's state bits (not in the file)", [] { g_RndPoints[1].state ^= RND_STATE_MARKED; }, nullptr},
        {"the outline turned the other way (the same ring)",
         [] { std::reverse(g_BndList + 1, g_BndList + g_BndList[0] + 1); }, nullptr},
        // No points: a save writes nothing of the point set, and its files keep what they hold.
        {"the points emptied (nothing a save would write)",
         [] {
             static int32_t kept = 0;
             std::swap(kept, g_RndCount);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(ModifiedParts(), 0u);
        ui.ClearMessageBoxes();
        if (c.parts) {
            ui.AnswerMessageBoxes({IDCANCEL});
            Command(ID_APP_EXIT);
            ASSERT_TRUE(Running());
            EXPECT_EQ(Texts(), std::vector<std::string>{Question("site.RND", c.parts)});
        } else {
            EXPECT_TRUE(g_MainDoc->SaveModified());
            EXPECT_TRUE(ui.MessageBoxes().empty()) << "nothing the files hold changed";
        }
        c.change();
        ui.ClearMessageBoxes();
        EXPECT_TRUE(g_MainDoc->SaveModified());
        EXPECT_TRUE(ui.MessageBoxes().empty()) << "put back";
    }
}

// A sweep over commands that change data: after each, every part whose content
// differs from what it held before the command is marked, so the title bar and
// the marks stay the fast answer. A command found here changing a part it does
// not mark is marked at its source.
TEST_F(UnsavedPartsTest, EveryPartACommandChangesIsMarked)
{
    StartWithTin(CopyDemo());
    MakeRoad();
    // XY反転 with one box ticked.
    const auto swapXy = [&](int box) {
        ui.OnModal(CXY_chg::IDD, [box](DialogDriver& d) {
            d.Click(box);
            d.Click(IDC_XY_RUN);
        });
        Command(ID_XY_SWAP);
    };
    const struct {
        const char* name;
        std::function<void()> run;
    } commands[] = {
        {"三角網計算 (new)",
         [&] {
             ui.AnswerMessageBoxes({IDYES, IDOK});
             Command(ID_TIN_CALC);
         }},
        {"外周自動作成",
         [&] {
             ui.AnswerMessageBoxes({IDYES});
             ui.OnModal(IDD_BND_AUTO, [](DialogDriver& d) {
                 d.SetText(IDC_DISTANCE, "40");
                 d.Click(IDC_RUN);
             });
             Command(ID_OUTLINE_AUTO);
         }},
        {"測点計算", [&] { MakeRoad(); }},
        // The zone is held in the point file's header.
        {"緯度経度表示 (another zone)",
         [&] {
             g_ShowLatLong = 0;
             ui.OnModal(CSet_19::IDD, [](DialogDriver& d) {
                 d.Select(IDC_ZONE, g_PlaneZone % 19);   // zone g_PlaneZone + 1, or 1 after 19
                 d.Click(IDOK);
             });
             Command(ID_VIEW_LAT_LONG);
         }},
        {"特殊なリソースを集めてみた (another zone)",
         [&] {
             ui.AnswerMessageBoxes({IDOK, IDOK, IDYES, IDNO, IDYES, IDOK, IDOK, IDOK, IDNO});   // the showcase's
             ui.OnModal(CSet_19::IDD, [](DialogDriver& d) {
                 d.Select(IDC_ZONE, g_PlaneZone % 19);
                 d.Click(IDOK);
             });
             ui.OnModal(CRTestDlg::IDD, [](DialogDriver& d) {
                 d.Click(IDC_SHOWCASE_ZONE);
                 d.Click(IDOK);
             });
             Command(ID_MESSAGE_SHOWCASE);
         }},
        // The alignment file holds the interval; the field writes it, cancelled or not.
        {"路線計算 (an interval typed, then cancelled)",
         [&] {
             ui.OnModal(STATION_CALC_DIALOG, [](DialogDriver& d) {
                 d.SetText(IDC_STATION_PITCH, d.Text(IDC_STATION_PITCH) == "    33.000" ? "34" : "33");
                 d.SetText(IDC_START_NUMBER, "1");   // the interval is taken as the focus moves on
                 d.Click(IDCANCEL);
             });
             Command(ID_STATION_CALC);
         }},
        {"XY反転 (points)", [&] { swapXy(CXY_chg::IDC_RANDOM); }},
        {"XY反転 (alignment)", [&] { swapXy(CXY_chg::IDC_ROUTE); }},
        {"中抜反転",
         [&] {
             ui.AnswerMessageBoxes({IDOK});
             Command(ID_TIN_INVERT_HOLES);
         }},
        {"中抜全解除 (after the inversion)",
         [&] {
             ui.AnswerMessageBoxes({IDOK});
             Command(ID_TIN_RELEASE_HOLES);
         }},
        {"外周全消去",
         [&] {
             ui.AnswerMessageBoxes({IDOK});
             Command(ID_TIN_OUTLINE_CLEAR);
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        MarkUnmodified(DATA_PARTS_ALL);
        ui.ClearMessageBoxes();
        c.run();
        const uint32_t changed = UnsavedParts();
        EXPECT_NE(changed, 0u) << "the command changed nothing: the row tests nothing";
        EXPECT_EQ(changed & ~ModifiedParts(), 0u) << "changed but unmarked: " << ModifiedPartNames(changed & ~ModifiedParts());
    }
}
