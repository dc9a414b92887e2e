// The Qt peer's file dialog with an extension panel (offscreen): the panel's
// widget is shown inside the dialog, the user's choice of file type reaches
// the panel, a refused name keeps the dialog open, and Cancel leaves no name.

#include "platform/afx/Afx.h"
#include "platform/qt/QtPeer.h"
#include "platform/testkit/HeadlessUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int PANEL_ID = 64030;
constexpr int IDC_NOTE = 1002;

const DialogTemplate kPanel = [] {
    DialogTemplate t = ChildPageDialog(PANEL_ID, 200, 30);
    t.controls = {Label(IDC_NOTE, "text").At(5, 5, 100, 12)};
    return t;
}();

// Refuses names ending in ".bad"; notes the file types it hears of.
class PanelDialog : public CFileDialog {
public:
    PanelDialog()
        : CFileDialog(FALSE, "txt", nullptr, OFN_ENABLETEMPLATE, "Text (*.txt)|*.txt|Data (*.dat)|*.dat||")
    {
        m_ofn.lpTemplateName = MAKEINTRESOURCE(PANEL_ID);
    }
    std::vector<int> m_Types;
    int m_Refused = 0;

protected:
    void OnTypeChange() override { m_Types.push_back(static_cast<int>(m_ofn.nFilterIndex)); }
    BOOL OnFileNameOK() override
    {
        const bool bad = GetPathName().Right(4) == ".bad";
        m_Refused += bad;
        return bad;
    }
};

} // namespace

TEST(FileDialogPeer, PanelIsShownInsideAndHearsTheDialog)
{
    HeadlessUi ui(true);
    RegisterDialogTemplate(&kPanel);
    const std::string dir = ::testing::TempDir();
    PanelDialog dialog;
    ui.NextFileDialogScript([&](FileDialogDriver& d) {
        const HWND panel = d.Request().panel;
        d.ShowWithPeer([&] {
            EXPECT_TRUE(PeerFileDialogHoldsPanel(panel));
            EXPECT_TRUE(PeerFileDialogChooseType(2));
            EXPECT_TRUE(PeerFileDialogAccept((dir + "/refused.bad").c_str()));
            EXPECT_TRUE(PeerFileDialogHoldsPanel(panel));   // still open
            EXPECT_TRUE(PeerFileDialogAccept((dir + "/taken.dat").c_str()));
        });
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_Types, (std::vector<int>{2}));
    EXPECT_EQ(dialog.m_Refused, 1);
    EXPECT_EQ(std::string(dialog.GetFileName()), "taken.dat");
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 2u);

    PanelDialog cancelled;
    ui.NextFileDialogScript([](FileDialogDriver& d) { d.ShowWithPeer([] { EXPECT_TRUE(PeerFileDialogCancel()); }); });
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_TRUE(cancelled.GetPathName().IsEmpty());
}
