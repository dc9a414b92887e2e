// Point names typed with a character the program's text lacks (é reached the
// program as '?'): each name field refuses the text naming itself, and the
// name it had stays.

#include "points/RandomOffset.h"
#include "points/RandomSet.h"
#include "tests/points/PointDialogsSupport.h"
#include "tests/support/Utf8.h"

#include <functional>

namespace {

class TypedName : public PointDialogTest {
protected:
    void SetUp() override
    {
        PointDialogTest::SetUp();
        Load({{100, 200, 50, "BASE"}, {110, 200, 54, "DIR"}});
        g_PickPointA = 1;
        g_EditPoint = g_RndPoints[1];
        std::strcpy(g_NewPointName, "RING");
    }
};

struct NameField {
    const char* dialog;
    UINT templateId;
    std::function<INT_PTR()> open;
    int field;
    int cancel;
    const char* kept;   // the name shown again and kept
};

TEST_F(TypedName, ANameWithACharacterTheProgramLacksIsRefused)
{
    const NameField fields[] = {
        {"point edit", DLG_RANDOM_SET, [] { CRandomSet dlg; return dlg.DoModal(); }, 1333, IDCANCEL, "BASE"},
        {"offset input", DLG_RANDOM_OFFSET, [] { return ConstructRandomOffsetDialog().DoModal(); }, 1333, 1073, "RING"},
    };
    for (const NameField& f : fields) {
        SCOPED_TRACE(f.dialog);
        ui.ClearMessageBoxes();
        ui.OnModal(f.templateId, [&](DialogDriver& d) {
            d.SetText(f.field, U8(u8"Caf\u00e9"));
            d.PressKey(VK_TAB);
            ASSERT_EQ(ui.MessageBoxes().size(), 1u);
            const std::string& text = ui.MessageBoxes()[0].text;
            EXPECT_EQ(text.rfind(U8(u8"点名"), 0), 0u) << text;
            EXPECT_NE(text.find(U8(u8"使えない文字")), std::string::npos) << text;
            EXPECT_EQ(d.Text(f.field), f.kept);
            d.Click(f.cancel);
        });
        f.open();
    }
    EXPECT_STREQ(g_EditPoint.name, "BASE");
    EXPECT_STREQ(ConstructRandomOffsetDialog().m_Name, "RING");
}

} // namespace
