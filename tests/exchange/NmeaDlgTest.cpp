// The GPS log converter's window, scripted: the ticked files written, logs
// without fixes, and the status-bar bar while each file is written.

#include "exchange/NmeaConvert.h"

#include "app/DataStore.h"
#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "exchange/NmeaDlg.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"
#include "resources/ProgramResources.h"
#include "tests/support/ReadOnlyDataSet.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TestFrame.h"
#include "tests/support/TestSupport.h"
#include "ui/Progress.h"
#include "ui/Set19.h"
#include "NmeaFixture.h"
#include "TextLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <unistd.h>

// ---- The window --------------------------------------------------------------------

namespace {

constexpr int IDC_SET19_ZONE = 1200;

class NmeaDialogTest : public NmeaConvertTest {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        g_NmeaWriteRoute = g_NmeaWriteRandom = g_NmeaWriteAlignment = g_NmeaSkip = 0;
        g_NmeaInterval = 10;
    }
    void TearDown() override
    {
        if (g_NmeaDlg) g_NmeaDlg->DestroyWindow();
        g_PlaneZone = 0;
    }
    DialogDriver Open(const std::string& log)
    {
        new CNmeaDialog(log.c_str());
        EXPECT_NE(g_NmeaDlg, nullptr);
        return DialogDriver(ui, g_NmeaDlg->m_hWnd);
    }
    HeadlessUi ui;
};

} // namespace

// Preview and zone guess; the warnings; only the alignment file of track.txt;
// the choices kept for the next window; the datum choice untouched.
TEST_F(NmeaDialogTest, ConvertsTheLogIntoTheTickedFiles)
{
    const std::string log = Log(FixesNorth());
    g_DatumChoice = 0;
    DialogDriver d = Open(log);
    EXPECT_EQ(d.Caption(), Cp932ToUtf8("NMEAファイルをルートファイルに変換"));
    EXPECT_EQ(d.Text(1320), log + " ( 7 lines )");
    EXPECT_EQ(d.Text(1314).substr(0, 11), "001|$GPGGA,");
    EXPECT_NE(d.Text(1314).find("\r\n007|$GPGGA,"), std::string::npos);
    EXPECT_EQ(d.Text(2477), Cp932ToUtf8("測地系 9 系"));
    EXPECT_FALSE(d.IsEnabled(1322));

    d.Click(IDOK);
    d.Click(1087);
    d.Click(IDOK);
    d.SetText(1321, "   ");
    d.Click(IDOK);
    EXPECT_EQ(ui.MessageBoxTexts(), (std::vector<std::string>{Cp932ToUtf8("出力タイプが指定されていません。"),
                                                 Cp932ToUtf8("出力ファイルが指定されていません。"),
                                                 Cp932ToUtf8("出力ファイルが指定されていません。")}));
    d.Click(1076);
    EXPECT_TRUE(d.IsEnabled(1322));
    d.SetText(1322, "3");
    d.SetText(1321, " " + dir.File("track.txt") + " ");
    d.Click(IDOK);
    EXPECT_EQ(d.Text(2467), Cp932ToUtf8("出力されました。"));
    EXPECT_EQ(g_PlaneZone, 9);
    EXPECT_TRUE(d.IsEnabled(IDOK));
    ExpectGoldenFile(dir.File("track.ALG"), TestDataPath("exchange", "nmea_track.ALG"));
    EXPECT_NE(access(dir.File("track.RUT").c_str(), F_OK), 0);
    EXPECT_EQ(g_DatumChoice, 0);

    // A file that cannot be made is named; the others are written.
    d.Click(1085);
    d.SetText(1321, dir.File("none/track.txt"));
    d.Click(IDOK);
    EXPECT_NE(d.Text(2467).find(dir.File("none/track.RUT")), std::string::npos);
    EXPECT_NE(d.Text(2467).find(Cp932ToUtf8("作成できませんでした")), std::string::npos);

    d.Click(IDCANCEL);
    EXPECT_EQ(g_NmeaDlg, nullptr);
    DialogDriver again = Open(log);
    EXPECT_EQ(again.Check(1085), BST_CHECKED);
    EXPECT_EQ(again.Check(1087), BST_CHECKED);
    EXPECT_EQ(again.Check(1076), BST_CHECKED);
    EXPECT_EQ(g_NmeaInterval, 3);
}

// The point file of a conversion is not written over a set opened read-only:
// refused, said, and named in the status; the alignment beside it is written.
TEST_F(NmeaDialogTest, ThePointFileIsNotWrittenOverASetOpenReadOnly)
{
    const std::string log = Log(FixesNorth());
    const std::string points = dir.File("site.RND");
    const std::string held = "held points\r\n";
    ASSERT_TRUE(WriteFileBytes(points, held));
    const ReadOnlyDataSet set(ui, points);
    ASSERT_TRUE(set.Held());
    DialogDriver d = Open(log);
    d.Click(1086);
    d.Click(1087);
    d.SetText(1321, dir.File("site.txt"));
    d.Click(IDOK);
    EXPECT_TRUE(set.RefusalShown());
    EXPECT_EQ(ReadFileBytes(points), held);
    EXPECT_NE(d.Text(2467).find(points), std::string::npos) << d.Text(2467);
    EXPECT_EQ(access(dir.File("site.ALG").c_str(), F_OK), 0);
}

// A log without fixes: no zone (red "--"), and the conversion says so; a log
// that cannot be read says that.
TEST_F(NmeaDialogTest, LogsWithoutFixes)
{
    g_PlaneZone = 9;
    DialogDriver d = Open(Log("$GPRMC,000000.000,A,3600.074,N,13950.474,E,0.00,0.00,010126,,*08\n"));
    EXPECT_EQ(d.Text(2477), Cp932ToUtf8("測地系 -- 系"));
    d.Click(1086);
    d.SetText(1321, dir.File("out"));
    d.Click(IDOK);
    EXPECT_EQ(d.Text(2467), Cp932ToUtf8("測地系が未指定です。"));
    EXPECT_EQ(g_PlaneZone, 9);
    ui.OnModal(CSet_19::IDD, [](DialogDriver& zone) {
        zone.Select(IDC_SET19_ZONE, 8);   // zone 9
        zone.Click(IDOK);
    });
    d.Click(2477);
    EXPECT_EQ(d.Text(2477), Cp932ToUtf8("測地系 9 系"));
    d.Click(IDOK);
    EXPECT_EQ(d.Text(2467), Cp932ToUtf8("有効な値が見つかりませんでした。"));
    EXPECT_NE(access(dir.File("out.RND").c_str(), F_OK), 0);
    d.Click(IDCANCEL);

    Open(dir.File("missing.nmea"));
    EXPECT_EQ(ui.MessageBoxTexts(), std::vector<std::string>{Cp932ToUtf8("ファイルを開けませんでした。")});
}

// The preview numbers the log's lines as the converter names them: lines ended
// by a lone CR each have their number, and the UTF-8 mark is no part of line 1;
// the bad sentence the conversion refuses is the one shown under its number.
TEST_F(NmeaDialogTest, PreviewNumbersTheLinesTheConverterNames)
{
    std::string body = FixesNorth(4);
    for (size_t at = body.find("\r\n"); at != std::string::npos; at = body.find("\r\n", at + 1)) body.replace(at, 2, "\r");
    const std::string bad = Gga("3600.0000", "N", "13950.0000", "E", "x", "0.9", "10.2");
    const std::string log = Log("\xEF\xBB\xBF" + body + bad + "\r");
    DialogDriver d = Open(log);
    EXPECT_EQ(d.Text(1320), log + " ( 5 lines )");
    const std::string preview = d.Text(1314);
    EXPECT_EQ(preview.rfind("001|$GPGGA,", 0), 0u) << preview;
    EXPECT_NE(preview.find("\r\n004|$GPGGA,"), std::string::npos) << preview;
    EXPECT_NE(preview.find("\r\n005|" + bad + "\r\n"), std::string::npos) << preview;
    d.Click(1087);
    d.SetText(1321, dir.File("out"));
    d.Click(IDOK);
    ASSERT_EQ(ui.MessageBoxTexts().size(), 1u);
    EXPECT_NE(ui.MessageBoxTexts()[0].find(Cp932ToUtf8("5 行目")), std::string::npos) << ui.MessageBoxTexts()[0];
}

// The window's zone, guessed from the log or chosen, is the program's (the one
// the point file holds) only once a conversion takes it: closing the window
// leaves the zone of the points held, a conversion in another zone marks them.
TEST_F(NmeaDialogTest, TheZoneOfThePointsHeldChangesOnlyWithAConversion)
{
    ASSERT_EQ(ResizeRndArray(10), 0);
    g_RndCount = 2;
    for (int32_t i = 1; i <= g_RndCount; ++i) ClearRndPoint(&g_RndPoints[i]);
    WriteRndEndRecord(g_RndPoints, g_RndCount);
    g_RndValid = 1;
    g_PlaneZone = 5;
    MarkUnmodified(DATA_PARTS_ALL);
    const std::string log = Log(FixesNorth());   // zone 9

    const struct {
        const char* name;
        std::function<void(DialogDriver&)> act;
        int32_t zone;
        uint32_t marked;
    } cases[] = {
        {"closed", [](DialogDriver&) {}, 5, 0u},
        {"another zone chosen, then closed",
         [this](DialogDriver& d) {
             ui.OnModal(CSet_19::IDD, [](DialogDriver& zone) {
                 zone.Select(IDC_SET19_ZONE, 0);
                 zone.Click(IDOK);
             });
             d.Click(2477);
         },
         5, 0u},
        {"converted in the guessed zone",
         [this](DialogDriver& d) {
             d.Click(1086);
             d.SetText(1321, dir.File("out"));
             d.Click(IDOK);
         },
         9, DATA_PART_POINTS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogDriver d = Open(log);
        c.act(d);
        d.Click(IDCANCEL);
        EXPECT_EQ(g_PlaneZone, c.zone);
        EXPECT_EQ(ModifiedParts(), c.marked);
    }
    MarkUnmodified(DATA_PARTS_ALL);
    g_RndCount = g_RndValid = 0;
}

// What the status bar held at each clock reading of a write: the bar's text,
// its range and the furthest position, one entry per bar.
class BarWatchClock : public SteppingClock {
public:
    struct Seen {
        std::string text;
        int upper = 0, pos = 0;
    };
    uint64_t NowMs() override
    {
        if (CProgressBar* bar = g_ActiveProgressBar; bar && bar->m_hWnd) {
            const std::string text = Cp932ToUtf8(bar->GetStatusBar()->GetPaneText(0).GetString());
            if (seen.empty() || seen.back().text != text) seen.push_back({text});
            int lower = 0;
            bar->GetRange(lower, seen.back().upper);
            seen.back().pos = std::max(seen.back().pos, bar->GetPos());
        }
        return SteppingClock::NowMs();
    }
    std::vector<Seen> seen;
};

// Each file is written under its own bar in the status bar, which moves with
// the fixes and is gone when the conversion ends.
TEST_F(NmeaDialogTest, StatusBarBarWhileEachFileIsWritten)
{
    CTestFrame frame(ui);
    const std::string idle = Cp932ToUtf8(MainStatusText().GetString());
    DialogDriver d = Open(Log(FixesNorth(300)));
    for (const int kind : {1085, 1086, 1087}) d.Click(kind);
    d.SetText(1321, dir.File("bar.txt"));
    BarWatchClock clock;
    SetClock(&clock);
    d.Click(IDOK);
    SetClock(&ui.clock);
    EXPECT_EQ(d.Text(2467), Cp932ToUtf8("出力されました。"));
    const char* const texts[] = {"ルートファイル 保存中 ", "ランダム点 保存中 ", "路線ファイル 保存中 "};
    ASSERT_EQ(clock.seen.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(texts[i]);
        EXPECT_EQ(clock.seen[i].text, Cp932ToUtf8(texts[i]));
        EXPECT_EQ(clock.seen[i].upper, 300);
        EXPECT_GT(clock.seen[i].pos, 0);
    }
    EXPECT_EQ(g_ActiveProgressBar, nullptr);
    EXPECT_EQ(Cp932ToUtf8(MainStatusText().GetString()), idle);
    d.Click(IDCANCEL);
}
