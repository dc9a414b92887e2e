// The grid interval dialog and its command, the light window driven by clicks
// and the map-import settings.

#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "contour/ElevColorParams.h"
#include "platform/testkit/HeadlessUi.h"
#include "resources/ProgramResources.h"
#include "ui/HouganSet.h"
#include "ui/HtfInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

class DisplaySettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTerravaResources();
        g_ShowGrid = 0;
        g_GridInterval = 10.0;
    }
    void TearDown() override
    {
        if (g_LightSetDialog) g_LightSetDialog->DestroyWindow();
        g_ShowGrid = 0;
    }
    HeadlessUi ui;
};

} // namespace

TEST_F(DisplaySettingsTest, GridIntervalIsKeptInItsRange)
{
    struct Case {
        const char* typed;   // null: the field left as shown
        double interval;
        double start = 10.0;
    };
    // An interval left as shown keeps its value; one typed with more decimals than
    // the field shows is kept as typed.
    for (const Case c : {Case{"0", 0.001}, Case{"20000", 10000.0}, Case{"2.5", 2.5}, Case{nullptr, 12.3456789, 12.3456789},
                         Case{"2.12345", 2.12345}}) {
        SCOPED_TRACE(c.typed ? c.typed : "left as shown");
        g_ShowGrid = 0;
        ui.OnModal(2034, [&](DialogDriver& d) {
            if (c.start == 10.0) EXPECT_EQ(d.Text(1314), " 10.000");
            d.SetText(1314, c.typed ? c.typed : d.Text(1314));
            d.Click(IDOK);
        });
        g_GridInterval = c.start;
        ToggleCoordinateGrid();
        EXPECT_EQ(g_GridInterval, c.interval);
        EXPECT_NE(g_ShowGrid, 0);
    }
}

TEST_F(DisplaySettingsTest, GridCommandHidesAShownGridWithoutTheDialog)
{
    bool opened = false;
    ui.OnModal(2034, [&](DialogDriver& d) {
        opened = true;
        d.PressEscape();
    });
    g_ShowGrid = -1;
    ToggleCoordinateGrid();
    EXPECT_EQ(g_ShowGrid, 0);
    EXPECT_FALSE(opened);
    // Escape leaves the grid hidden.
    ToggleCoordinateGrid();
    EXPECT_TRUE(opened);
    EXPECT_EQ(g_ShowGrid, 0);
}

TEST_F(DisplaySettingsTest, LightClicksSetAzimuthAndElevation)
{
    ToggleLightWindow(nullptr);
    ASSERT_NE(g_LightSetDialog, nullptr);
    DialogDriver d(ui, g_LightSetDialog->GetSafeHwnd());
    RECT picture;
    GetClientRect(d.Item(1538), &picture);
    const int cx = picture.right / 2, cy = picture.bottom / 2;
    const int r = std::min(picture.right, picture.bottom) * 9 / 20;
    struct Case {
        int x, y;
        double azimuth, elevation;
    };
    g_ElevColorParams.LightAzimuth = 123;
    const Case cases[] = {
        {cx, cy - r, 0, 0},           // top of the rim
        {cx, cy, 0, 90},              // the centre keeps the azimuth
        {cx + r / 2, cy, 90, 45},     // halfway to the right
        {cx - r, cy, 270, 0},         // left rim
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        d.MouseClick(1538, c.x, c.y);
        EXPECT_EQ(g_ElevColorParams.LightAzimuth, c.azimuth);
        EXPECT_EQ(g_ElevColorParams.LightAltitude, c.elevation);
    }
    ToggleLightWindow(nullptr);
    EXPECT_EQ(g_LightSetDialog, nullptr);
}

// The map-import settings: defaults at every opening, the zone label, the
// numbers as typed, and the two ways to end.
TEST_F(DisplaySettingsTest, HtfSettingsStartFromTheDefaultsAndTakeWhatIsTyped)
{
    g_PlaneZone = 7;
    g_DatumChoice = 0;
    struct Case {
        const char* layer;      // typed into 主曲線's layer
        const char* height;     // typed into 文字高さ
        int32_t layerTaken;
        double heightTaken;
    };
    for (const Case c : {Case{"12", "-2.5", 12, 2.5}, Case{"abc", "0", 0, 10.0}, Case{"3x", "x", 3, 10.0}}) {
        SCOPED_TRACE(c.layer);
        CHTF_inp dlg;
        ui.OnModal(CHTF_inp::IDD, [&](DialogDriver& d) {
            const char* shown[] = {"8", "9", "8", "5", "13", "13", "5", "13", "13", "11"};
            for (int i = 0; i < CHTF_inp::KIND_COUNT; ++i) {
                EXPECT_EQ(d.Text(CHTF_inp::kLayerIds[i]), shown[i]);
                EXPECT_EQ(static_cast<int>(SendMessage(d.Item(CHTF_inp::kColorIds[i]), CB_GETCURSEL, 0, 0)),
                          std::atoi(shown[i]));
            }
            EXPECT_EQ(d.Text(1434), "10.000");
            EXPECT_EQ(d.Text(1865), "[ 7 ]");
            d.SetText(CHTF_inp::kLayerIds[0], c.layer);
            d.SetText(1434, c.height);
            d.Select(CHTF_inp::kColorIds[9], 2);
            d.Click(1793);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(g_DatumChoice, 1);
        EXPECT_EQ(dlg.m_Layer[0], c.layerTaken);
        EXPECT_EQ(dlg.m_Layer[1], 9);
        EXPECT_EQ(dlg.m_Color[9], 2);
        EXPECT_EQ(dlg.m_TextHeight, c.heightTaken);
    }

    // The zone button takes the zone chosen there; 中止 ends with 0.
    CHTF_inp dlg;
    ui.OnModal(CHTF_inp::IDD, [&](DialogDriver& d) {
        ui.OnModal(2102, [](DialogDriver& zone) {
            zone.Select(1200, 2);
            zone.Click(IDOK);
        });
        d.Click(1766);
        EXPECT_EQ(d.Text(1865), "[ 3 ]");
        d.Click(1878);
    });
    EXPECT_EQ(dlg.DoModal(), 0);
    EXPECT_EQ(g_PlaneZone, 3);
    g_PlaneZone = 0;
}
