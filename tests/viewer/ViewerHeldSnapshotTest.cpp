// The snapshot the viewer shows, and the alignment set beside it, put anew on
// disk by another program: the viewer notices as the new file is put in place
// (a watch on each set's folder, nothing run while nothing changes), asks once
// per change whether to read it again, and then shows the new file's numbers;
// its own writes ask nothing, and a write of its own that failed hides nothing.
// In the running viewer, headless.

#include "tests/viewer/ViewerProgramFixture.h"

#include "alignment/IpPoints.h"
#include "app/DocFileFormats.h"
#include "app/TerravaView.h"
#include "modes/ModeHolder.h"
#include "resources/CommandIds.h"
#include "tests/support/PlanView.h"
#include "tests/support/Utf8.h"
#include "viewer/ViewerDoc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Three points, point 1 at height z; no TIN, no outline.
std::string SnapshotBytes(double z)
{
    std::string bytes;
    const auto put = [&bytes](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
    const int32_t n = 3;
    put(&n, sizeof n);
    const double xyz[3][3] = {{100, 200, z}, {110, 200, 51}, {100, 210, 52}};
    for (int i = 0; i < n; ++i) {
        stRndPoint p{};
        std::snprintf(p.name, sizeof p.name, "P%d", i + 1);
        p.X = xyz[i][0];
        p.Y = xyz[i][1];
        p.Z = xyz[i][2];
        unsigned char record[VEW_POINT_BYTES];
        FormatVewPoint(p, record);
        put(record, sizeof record);
    }
    const int32_t tail[5] = {0, 0, 0, TRI_HEADER_LAST, 0};   // TIN header without lines, no outline
    put(tail, sizeof tail);
    return bytes;
}

class ViewerHeldSnapshotTest : public ViewerProgramTest {
protected:
    // The program's save: a new file renamed over the snapshot.
    void PutInPlace(double z)
    {
        const std::string temp = data.File("new.tmp");
        ASSERT_TRUE(WriteFileBytes(temp, SnapshotBytes(z)));
        ASSERT_EQ(std::rename(temp.c_str(), snapshot.c_str()), 0);
    }
    // Lets the viewer see what came, answering its questions with answers.
    void Look(std::vector<int> answers = {})
    {
        ui.ClearMessageBoxes();
        ui.AnswerMessageBoxes(std::move(answers));
        ui.Pump();
    }
    std::string snapshot = data.File("site.VEW");
};

} // namespace

TEST_F(ViewerHeldSnapshotTest, ASnapshotPutAnewIsReadAgainWhenTheUserSaysSo)
{
    ASSERT_TRUE(WriteFileBytes(snapshot, SnapshotBytes(50.0)));
    ASSERT_TRUE(Start({snapshot.c_str()}));
    ASSERT_EQ(g_RndCount, 3);
    Look();
    EXPECT_TRUE(ui.MessageBoxes().empty()) << "nothing changed";

    // Yes: the new file's height is shown.
    PutInPlace(50.125);
    Look({IDYES});
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(snapshot), std::string::npos) << ui.MessageBoxes()[0].text;
    EXPECT_EQ(g_RndPoints[1].Z, 50.125);

    // No: the heights shown stay, and the same change is not asked about again;
    // the next one is, also when written in place.
    PutInPlace(49.5);
    Look({IDNO});
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(g_RndPoints[1].Z, 50.125);
    Look();
    EXPECT_TRUE(ui.MessageBoxes().empty());
    ASSERT_TRUE(WriteFileBytes(snapshot, SnapshotBytes(48.75)));
    Look({IDYES});
    EXPECT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(g_RndPoints[1].Z, 48.75);

    // The viewer's own snapshot over it asks nothing.
    g_RndPoints[1].Z = 47.0;
    ui.NextFileDialog({snapshot});
    Command(ID_SAVE_VIEWER_DATA);
    Look();
    EXPECT_TRUE(ui.MessageBoxes().empty()) << ui.MessageBoxTexts()[0];
    EXPECT_EQ(g_RndPoints[1].Z, 47.0);
}

// A change that comes while a dialog a click in the view opened is up (no
// command runs then) is asked about once the dialog is closed, not under it:
// Yes there would read the set again beneath the edit, which then registers
// its height on the new file's point.
TEST_F(ViewerHeldSnapshotTest, AChangeUnderADialogOfAClickIsAskedAboutAfterIt)
{
    constexpr int DLG_EDIT = 2086, IDC_EDIT_Z = 1330, IDC_REGISTER = 2135;
    ASSERT_TRUE(WriteFileBytes(snapshot, SnapshotBytes(50.0)));
    ASSERT_TRUE(Start({snapshot.c_str()}));
    Look();
    Command(ID_POINT_EDIT);
    LoadPlanView(g_ViewWidth, g_ViewHeight, 10, 105, 205);
    size_t asked = 99;
    ui.OnModal(DLG_EDIT, [&](DialogDriver& d) {
        PutInPlace(49.5);
        Look();
        asked = ui.MessageBoxes().size();
        d.SetText(IDC_EDIT_Z, "60.000");
        d.Click(IDC_REGISTER);
    });
    const CPoint at = PlanPixel(100, 200);
    g_MainView->m_Modes.OnLButtonDown(MK_LBUTTON, at);
    g_MainView->m_Modes.OnLButtonUp(0, at);
    ui.OnModal(DLG_EDIT, nullptr);
    EXPECT_EQ(asked, 0u) << "asked under the dialog";
    EXPECT_EQ(g_RndPoints[1].Z, 60.0);
    Look({IDNO});
    EXPECT_EQ(ui.MessageBoxes().size(), 1u) << "asked after the dialog";
    EXPECT_EQ(g_RndPoints[1].Z, 60.0);
}

// A snapshot the viewer failed to write over the set held wrote nothing of it:
// a change another program puts there afterwards is still asked about, and
// read on Yes. The write fails before any file appears in the folder: the
// set's name leaves no room for the save's temporary name (its lock's fits).
TEST_F(ViewerHeldSnapshotTest, ASnapshotThatFailedToWriteHidesNoLaterChange)
{
    snapshot = data.File(std::string(255 - std::strlen(".VEW.~lock"), 's') + ".VEW");
    ASSERT_TRUE(WriteFileBytes(snapshot, SnapshotBytes(50.0)));
    ASSERT_TRUE(Start({snapshot.c_str()}));
    Look();
    const std::string before = ReadFileBytes(snapshot);
    ui.NextFileDialog({snapshot});
    Command(ID_SAVE_VIEWER_DATA);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << "the failed write is said";
    ASSERT_EQ(ReadFileBytes(snapshot), before);

    PutInPlace(49.5);
    Look({IDYES});
    ASSERT_EQ(ui.MessageBoxes().size(), 1u) << "the change is asked about";
    EXPECT_NE(ui.MessageBoxes()[0].text.find(snapshot), std::string::npos) << ui.MessageBoxes()[0].text;
    EXPECT_EQ(g_RndPoints[1].Z, 49.5);
}

// The alignment set shown with the points, in a folder of its own and beside
// the points: another program's save of its alignment file is asked about as
// the points' is (No keeps the alignment shown), and read again on Yes.
TEST_F(ViewerHeldSnapshotTest, AnAlignmentSetPutAnewIsReadAgainWhenTheUserSaysSo)
{
    ASSERT_TRUE(WriteFileBytes(snapshot, SnapshotBytes(50.0)));
    ASSERT_TRUE(Start({snapshot.c_str()}));
    const auto endY = [] {   // the end point's Y: the largest of the three
        double y = 0;
        for (int32_t i = 0; i <= g_IpCount; ++i) y = std::max(y, g_IpPoints[i].y);
        return y;
    };
    for (const char* folder : {"routes/", ""}) {
        SCOPED_TRACE(*folder ? "in a folder of its own" : "beside the points");
        std::filesystem::create_directories(data.File(folder));
        const std::string alg = data.File(std::string(folder) + "set.ALG");
        for (const char* ext : {".ALG", ".RSN", ".YSO", ".RUT", ".ODN", ".JDN", ".QDN"})
            std::filesystem::copy_file(TestDataPath("alignment", (std::string("golden/set") + ext).c_str()),
                                       data.File(std::string(folder) + "set" + ext));
        ui.NextFileDialog({alg});
        Command(ID_ROUTE_READ);
        ASSERT_EQ(g_IpCount, 3);
        ASSERT_EQ(endY(), 300.0);
        Look();
        EXPECT_TRUE(ui.MessageBoxes().empty()) << "nothing changed";

        // The end point moved by another program's save.
        const std::string original = ReadFileBytes(alg);
        const auto putInPlace = [&](const char* endPointY) {
            std::string bytes = original;
            bytes.replace(bytes.rfind("300.00000"), 9, endPointY);
            ASSERT_TRUE(WriteFileBytes(alg + ".new", bytes));
            ASSERT_EQ(std::rename((alg + ".new").c_str(), alg.c_str()), 0);
        };
        putInPlace("320.00000");
        Look({IDNO});
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(alg), std::string::npos) << ui.MessageBoxes()[0].text;
        EXPECT_EQ(endY(), 300.0);
        Look();
        EXPECT_TRUE(ui.MessageBoxes().empty()) << "asked again";

        putInPlace("330.00000");
        Look({IDYES});
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(endY(), 330.0);
        EXPECT_EQ(g_RndCount, 3) << "the points stay";
    }
}
