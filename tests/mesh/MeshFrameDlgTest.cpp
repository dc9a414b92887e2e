// The frame value dialog (angles in d.mmss, the direction of the W axis, refused
// extents) and the two choosers of the mesh frame tools, headless.

#include "mesh/MeshFrameDlg.h"

#include "tests/mesh/MeshTestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

namespace {

// Drives the frame value dialog and the two choosers without a screen and checks what they leave
// behind. A test first sets the g_Mesh globals, then registers a script with ui.OnModal, and only
// then calls DoModal, which runs that script against the open dialog. Results are read from the
// field texts inside the script, and from the globals or the DoModal result after it. The globals
// are shared by the cases of a loop, so each pass sets what it depends on again before opening a
// dialog.
class MeshFrameDlgTest : public MeshDocTest {
protected:
    // Opens 2057 on the current frame; script types, then ＯＫ.
    void RunFrameValues(const std::function<void(DialogDriver&)>& script)
    {
        ui.OnModal(CMeshSet::IDD, [&](DialogDriver& d) {
            script(d);
            d.Click(CMeshSet::IDC_CLOSE);
        });
        CMeshSet dlg;
        EXPECT_EQ(dlg.DoModal(), 0);
    }
};

}   // namespace

TEST_F(MeshFrameDlgTest, FrameValuesTakeAnglesInDegreesMinutesSeconds)
{
    struct Case {
        const char* name;
        int field;
        const char* typed;
        double rotation;      // expected afterwards, degrees
        const char* shownRotation, *shownDirection;
    };
    // The direction is 90 degrees minus the rotation, brought into 0 to 360, and both fields are
    // written d.mmss. Typing 120.1500 means 120.25 degrees; 90 - 120.25 = -30.25, stored as 329.75
    // and shown as 329.4500.
    const Case cases[] = {
        {"rotation 45.3000 is 45.5 degrees", CMeshSet::IDC_ROTATION, "45.3000", 45.5, "45.3000", "44.3000"},
        {"direction 0 turns the W axis north", CMeshSet::IDC_DIRECTION, "0", 90.0, "90.0000", "0.0000"},
        {"direction 120.1500", CMeshSet::IDC_DIRECTION, "120.1500", 329.75, "329.4500", "120.1500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing the dialog stores the typed angle in the globals, so without this reset the next
        // case would not start from the 0.0000 and 90.0000 checked below.
        SetMeshFrame(100, 200, 0, 40, 30, 10, 10);
        std::string rotation, direction;
        ui.OnModal(CMeshSet::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.Text(CMeshSet::IDC_ROTATION), "0.0000");
            EXPECT_EQ(d.Text(CMeshSet::IDC_DIRECTION), "90.0000");
            d.SetText(c.field, c.typed);
            d.Click(CMeshSet::IDC_CLOSE);
            // Read after the close click, so that the field not typed in is also seen to agree
            // with the new angle.
            rotation = d.Text(CMeshSet::IDC_ROTATION);
            direction = d.Text(CMeshSet::IDC_DIRECTION);
        });
        CMeshSet dlg;
        EXPECT_EQ(dlg.DoModal(), 0);
        EXPECT_NEAR(g_MeshRotation, c.rotation, 1e-9);
        EXPECT_EQ(rotation, c.shownRotation);
        EXPECT_EQ(direction, c.shownDirection);
    }
}

TEST_F(MeshFrameDlgTest, AnglesAHairFromNorthShowNorthNeverMinusZeroOr360)
{
    // A frame turned by picked points (or read from a file) holds any rotation:
    // a hair below 0 shows 0.0000, not -0.0000, and a direction a hair below a
    // full turn shows 0.0000, not 360.0000.
    struct Case {
        double rotation;
        const char *shownRotation, *shownDirection;
    } const cases[] = {{-0.00001, "0.0000", "90.0000"}, {90.00001, "90.0000", "0.0000"}, {-30.5, "-30.3000", "120.3000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        SetMeshFrame(100, 200, c.rotation, 40, 30, 10, 10);
        ui.OnModal(CMeshSet::IDD, [&](DialogDriver& d) {
            EXPECT_EQ(d.Text(CMeshSet::IDC_ROTATION), c.shownRotation);
            EXPECT_EQ(d.Text(CMeshSet::IDC_DIRECTION), c.shownDirection);
            d.Click(CMeshSet::IDC_CLOSE);
        });
        CMeshSet dlg;
        EXPECT_EQ(dlg.DoModal(), 0);
        // Compared exactly: reading the shown 0.0000 back into the global would turn -0.00001 into
        // 0.
        EXPECT_EQ(g_MeshRotation, c.rotation);   // fields left as shown change nothing
    }
}

TEST_F(MeshFrameDlgTest, AnglesWithSixtyMinutesOrSecondsAreRefusedAndTheDialogStays)
{
    struct Case {
        int field;
        const char* typed;
    };
    // The first value has 60 in the minutes, the second 59 minutes but 60 in the seconds, so each
    // part's limit is tried, once per field.
    for (const Case& c : {Case{CMeshSet::IDC_ROTATION, "12.6000"}, Case{CMeshSet::IDC_DIRECTION, "120.5960"}}) {
        SCOPED_TRACE(c.typed);
        SetMeshFrame(100, 200, 0, 40, 30, 10, 10);
        ui.ClearMessageBoxes();
        ui.OnModal(CMeshSet::IDD, [&](DialogDriver& d) {
            d.SetText(c.field, c.typed);
            d.Click(CMeshSet::IDC_CLOSE);
            EXPECT_FALSE(d.IsEnded());
            EXPECT_EQ(d.Text(c.field), c.typed);
            // The refused click left the dialog open, so the script has to end it another way.
            // Escape also gives 0 from DoModal; the unchanged rotation is what shows that nothing
            // was stored.
            d.PressEscape();
        });
        CMeshSet dlg;
        EXPECT_EQ(dlg.DoModal(), 0);
        EXPECT_EQ(g_MeshRotation, 0.0);
        // The loop below would pass on an empty list, so at least one message is required first.
        ASSERT_FALSE(ui.MessageBoxes().empty());
        for (const auto& box : ui.MessageBoxes())
            EXPECT_EQ(box.text, U8(u8"角度の分と秒は 59 までで入力してください。"));
    }
}

TEST_F(MeshFrameDlgTest, ExtentsAndPitchesMustBePositiveOriginsNeedNot)
{
    SetMeshFrame(100, 200, 0, 40, 30, 10, 10);
    // Each field is judged by itself, and a bad one neither keeps the dialog open nor holds back
    // the others. Text that is no number counts as 0 for the origin (100 becomes 0), while a
    // length, width or pitch that is not above zero keeps its former value.
    RunFrameValues([](DialogDriver& d) {
        d.SetText(CMeshSet::IDC_ORIGIN_X, "abc");
        d.SetText(CMeshSet::IDC_ORIGIN_Y, "-12.5");
        d.SetText(CMeshSet::IDC_LENGTH, "0");
        d.SetText(CMeshSet::IDC_WIDTH, "-3");
        d.SetText(CMeshSet::IDC_PITCH_L, "x");
        d.SetText(CMeshSet::IDC_PITCH_W, "2.5");
    });
    EXPECT_EQ(g_MeshOriginX, 0.0);
    EXPECT_EQ(g_MeshOriginY, -12.5);
    EXPECT_EQ(g_MeshLength, 40.0);
    EXPECT_EQ(g_MeshWidth, 30.0);
    EXPECT_EQ(g_MeshPitchL, 10.0);
    EXPECT_EQ(g_MeshPitchW, 2.5);
    EXPECT_EQ(g_MeshRotation, 0.0);   // the angle fields were not touched
}

TEST_F(MeshFrameDlgTest, ChoosersEndWithTheirResults)
{
    struct Case {
        const char* name;
        UINT dialog;
        int button;   // 0: closed
        int32_t areaPoints;
        INT_PTR result;
    };
    // Escape has no result of its own: the frame chooser then ends with 1, as for editing, and the
    // area chooser with RESULT_DELETE.
    const Case cases[] = {
        {"new frame", CMeshInpSel::IDD, CMeshInpSel::IDC_NEW, 0, 0},
        {"edit the frame", CMeshInpSel::IDD, CMeshInpSel::IDC_EDIT, 0, 1},
        {"frame chooser closed", CMeshInpSel::IDD, 0, 0, 1},
        {"edit the area", CMeshAreaSel::IDD, CMeshAreaSel::IDC_EDIT, 17, CMeshAreaSel::RESULT_EDIT},
        {"area anew", CMeshAreaSel::IDD, CMeshAreaSel::IDC_INIT, 17, CMeshAreaSel::RESULT_INIT},
        {"area deleted", CMeshAreaSel::IDD, CMeshAreaSel::IDC_DELETE, 17, CMeshAreaSel::RESULT_DELETE},
        {"area chooser closed", CMeshAreaSel::IDD, 0, 17, CMeshAreaSel::RESULT_DELETE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The area chooser enables its buttons by this count; with 0 the delete and anew cases
        // would find theirs disabled.
        g_MeshAreaPolyCount = c.areaPoints;
        ui.OnModal(static_cast<int>(c.dialog), [&](DialogDriver& d) {
            if (c.button)
                d.Click(c.button);
            else
                d.PressEscape();
        });
        INT_PTR result = -1;
        if (c.dialog == CMeshInpSel::IDD) {
            CMeshInpSel dlg;
            result = dlg.DoModal();
        } else {
            CMeshAreaSel dlg;
            result = dlg.DoModal();
        }
        EXPECT_EQ(result, c.result);
    }
    // Without an area only 編集 can be chosen.
    g_MeshAreaPolyCount = 0;
    ui.OnModal(CMeshAreaSel::IDD, [](DialogDriver& d) {
        EXPECT_FALSE(d.IsEnabled(CMeshAreaSel::IDC_DELETE));
        EXPECT_FALSE(d.IsEnabled(CMeshAreaSel::IDC_INIT));
        EXPECT_TRUE(d.IsEnabled(CMeshAreaSel::IDC_EDIT));
        d.Click(CMeshAreaSel::IDC_EDIT);
    });
    CMeshAreaSel dlg;
    EXPECT_EQ(dlg.DoModal(), CMeshAreaSel::RESULT_EDIT);
}
