// The exports of a road's points over the demo site opened read-only (another
// program has it): the section points, the shifted section's points and the
// line-code points each write a file of another name, and are refused over the
// set's own file, which stays as it was; the shifted sections are refused over
// the section files of an alignment set opened read-only. Headless, the program
// with private folders.

#include "tests/frame/ProgramFixture.h"
#include "tests/frame/TurnAlignment.h"

#include "app/DataSetGuard.h"
#include "modes/ToolWindows.h"
#include "sections/SectionCalcDlgs.h"
#include "sections/SectionState.h"
#include "sections/SectionStore.h"

#include <cstdio>
#include <filesystem>
#include <functional>

namespace {

constexpr int SECTION_CALC_DIALOG = 2040, SECTION_CALC_START = 2177;
constexpr int JODN_RND_START = 1793;
constexpr int SHIFT_CALC_DOWN = 1070, SHIFT_RANDOM = 1737;
constexpr int LINE_SAVE = 1541;

class ReadOnlySetExportsTest : public ProgramTest {
protected:
    void TearDown() override
    {
        if (g_OdnSftDlg) g_OdnSftDlg->DestroyWindow();
        if (g_LineEditDlg) g_LineEditDlg->DestroyWindow();
        g_IpCount = g_RsnStationCount = 0;
        ProgramTest::TearDown();
    }
};

} // namespace

TEST_F(ReadOnlySetExportsTest, TheRoadsPointExportsWriteOverNoSetOpenReadOnly)
{
    const std::string path = CopyDemo();
    ASSERT_TRUE(WriteFileBytes(path + ".~lock", "far-away\n4242\n\nkato\n"));
    ASSERT_TRUE(Start());
    // Not taken over, opened read-only.
    ui.AnswerMessageBoxes({IDNO, IDYES});
    ASSERT_TRUE(g_MainDoc->OnOpenDocument(path.c_str()));
    ASSERT_TRUE(IsDataSetReadOnly(path.c_str()));
    // The TIN, the road with its stations and sections; one white-line point.
    Command(ID_TIN_CALC);
    ::MakeDemoRoad(ui, [this] { Command(ID_STATION_CALC); });
    ui.OnModal(SECTION_CALC_DIALOG, [](DialogDriver& d) { d.Click(SECTION_CALC_START); });
    ui.AnswerMessageBoxes({IDNO});
    Command(ID_JODN_CALC);
    ASSERT_EQ(g_SectionsComputed, 1);
    std::snprintf(g_RndPoints[1].name, sizeof(g_RndPoints[1].name), "%-10s", "_001");
    const std::string before = ReadFileBytes(path);

    const struct {
        const char* name;
        std::function<void()> run;   // the export, its file dialog answered
    } exports[] = {
        {"section points",
         [this] {
             ui.OnModal(CJDN_RND_OUT::IDD, [](DialogDriver& d) { d.Click(JODN_RND_START); });
             Command(ID_JODN_RND_WRITE);
         }},
        {"shifted section points",
         [this] {
             Command(ID_SECTION_SHIFT);
             ASSERT_NE(g_OdnSftDlg, nullptr);
             DialogDriver d(ui, g_OdnSftDlg->m_hWnd);
             d.Click(SHIFT_CALC_DOWN);
             d.Click(SHIFT_RANDOM);
             g_OdnSftDlg->DestroyWindow();
         }},
        {"line-code points",
         [this] {
             Command(ID_LINE_NUMBERS);
             ASSERT_NE(g_LineEditDlg, nullptr);
             DialogDriver(ui, g_LineEditDlg->m_hWnd).Click(LINE_SAVE);
             Command(ID_LINE_NUMBERS);
         }},
    };
    for (const auto& e : exports) {
        SCOPED_TRACE(e.name);
        // Another name: written.
        const std::string other = data.File("other.RND");
        std::filesystem::remove(other);
        ui.ClearMessageBoxes();
        ui.NextFileDialog({other});
        e.run();
        EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{});
        EXPECT_FALSE(ReadFileBytes(other).empty());
        // The set's own file: refused, and said.
        ui.ClearMessageBoxes();
        ui.NextFileDialog({path});
        e.run();
        const std::vector<std::string> boxes = ui.MessageBoxTexts();
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(!boxes.empty() && boxes[0].find(U8(u8"は読み取り専用で開いているため")) != std::string::npos)
            << (boxes.empty() ? "" : boxes[0]);
        EXPECT_EQ(ReadFileBytes(path), before);
    }
}

// The shifted sections are saved as a section file and its profile file beside
// a name the user picks: the alignment set opened read-only keeps its own, and
// the user is told why; another name is written.
TEST_F(ReadOnlySetExportsTest, TheShiftedSectionsWriteOverNoAlignmentSetOpenReadOnly)
{
    constexpr int SHIFT_SAVE = 1768;
    for (const char* ext : {".ALG", ".RSN", ".YSO", ".RUT", ".ODN", ".JDN", ".QDN"})
        std::filesystem::copy_file(TestDataPath("alignment", (std::string("golden/set") + ext).c_str()),
                                   data.File(std::string("set") + ext));
    const std::string alg = data.File("set.ALG");
    ASSERT_TRUE(WriteFileBytes(alg + ".~lock", "far-away\n4242\n\nkato\n"));
    ASSERT_TRUE(Start());
    // Not taken over, opened read-only.
    ui.AnswerMessageBoxes({IDNO, IDYES});
    ui.NextFileDialog({alg});
    Command(ID_ROUTE_READ);
    ASSERT_TRUE(IsDataSetReadOnly(alg.c_str()));
    ASSERT_GT(g_OdnCount, 0);
    const std::string odn = ReadFileBytes(data.File("set.ODN")), jdn = ReadFileBytes(data.File("set.JDN"));

    Command(ID_SECTION_SHIFT);
    ASSERT_NE(g_OdnSftDlg, nullptr);
    DialogDriver d(ui, g_OdnSftDlg->m_hWnd);
    d.Click(SHIFT_CALC_DOWN);
    // Another name: written.
    ui.ClearMessageBoxes();
    ui.NextFileDialog({data.File("shifted.ODN")});
    d.Click(SHIFT_SAVE);
    EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{});
    EXPECT_FALSE(ReadFileBytes(data.File("shifted.ODN")).empty());
    // The set's own: refused, and said.
    ui.ClearMessageBoxes();
    ui.NextFileDialog({data.File("set.ODN")});
    d.Click(SHIFT_SAVE);
    const std::vector<std::string> boxes = ui.MessageBoxTexts();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(!boxes.empty() && boxes[0].find(U8(u8"は読み取り専用で開いているため")) != std::string::npos)
        << (boxes.empty() ? "" : boxes[0]);
    EXPECT_EQ(ReadFileBytes(data.File("set.ODN")), odn);
    EXPECT_EQ(ReadFileBytes(data.File("set.JDN")), jdn);
}
