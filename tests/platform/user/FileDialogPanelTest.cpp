// A file dialog with an extension panel: the panel is made from its child
// template with the dialog object as its window, hears of a change of file
// type, may refuse the chosen name (the dialog stays open), and its Cancel or
// the frame's close box cancel the whole dialog. Scripted through the testkit;
// no widgets.

#include "platform/afx/Afx.h"
#include "platform/testkit/HeadlessUi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int PANEL_ID = 64020;
constexpr int IDC_NAME = 1001;
constexpr int IDC_NOTE = 1002;

const DialogTemplate kPanel = [] {
    DialogTemplate t = ChildPageDialog(PANEL_ID, 200, 30);
    t.controls = {Edit(IDC_NAME).At(5, 5, 80, 12), Label(IDC_NOTE, "").At(90, 5, 100, 12)};
    return t;
}();

// Refuses names that end in ".bad"; notes the types it was told of and what
// the panel's field held when the name was accepted.
class PanelDialog : public CFileDialog {
public:
    PanelDialog()
        : CFileDialog(FALSE, "txt", nullptr, OFN_OVERWRITEPROMPT | OFN_ENABLETEMPLATE,
                      "Text (*.txt)|*.txt|Data (*.dat)|*.dat||")
    {
        m_ofn.lpTemplateName = MAKEINTRESOURCE(PANEL_ID);
    }
    std::vector<int> m_Types;
    CString m_Field;
    bool m_FrameSeen = false;

protected:
    BOOL OnInitDialog() override
    {
        CFileDialog::OnInitDialog();
        SetDlgItemText(IDC_NAME, "start");
        m_FrameSeen = GetParent() != nullptr && GetParent()->GetSafeHwnd() != nullptr;
        return TRUE;
    }
    void OnTypeChange() override
    {
        m_Types.push_back(static_cast<int>(m_ofn.nFilterIndex));
        SetDlgItemText(IDC_NOTE, m_ofn.nFilterIndex == 2 ? "data" : "text");
    }
    BOOL OnFileNameOK() override
    {
        GetDlgItemText(IDC_NAME, m_Field);
        return GetPathName().Right(4) == ".bad";
    }
};

class FileDialogPanelTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterDialogTemplate(&kPanel); }
    HeadlessUi ui;
};

} // namespace

TEST_F(FileDialogPanelTest, PanelHearsTheTypeAndMayRefuseTheName)
{
    PanelDialog dialog;
    ui.NextFileDialogScript([](FileDialogDriver& d) {
        ASSERT_TRUE(d.HasPanel());
        DialogDriver panel = d.Panel();
        EXPECT_EQ(panel.Text(IDC_NAME), "start");
        EXPECT_TRUE(panel.IsVisible(IDC_NAME));
        d.SelectType(2);
        EXPECT_EQ(panel.Text(IDC_NOTE), "data");
        EXPECT_EQ(d.Type(), 2);
        panel.SetText(IDC_NAME, "typed");
        EXPECT_FALSE(d.Accept("/tmp/out.bad"));
        EXPECT_FALSE(d.IsEnded());
        EXPECT_TRUE(d.Accept("/tmp/out.dat"));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(dialog.m_FrameSeen);
    EXPECT_EQ(dialog.m_Types, (std::vector<int>{2}));
    EXPECT_EQ(dialog.m_Field, "typed");
    EXPECT_EQ(dialog.GetPathName(), "/tmp/out.dat");
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 2u);
    // The panel and its frame are gone with the dialog.
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    for (HWND h : AllWindows()) {
        char cls[64] = {};
        GetClassName(h, cls, sizeof(cls));
        EXPECT_STRNE(cls, FILE_DIALOG_FRAME_CLASS);
    }
}

TEST_F(FileDialogPanelTest, CancelOfThePanelOrTheFrameCancelsTheDialog)
{
    struct Case {
        const char* name;
        std::function<void(FileDialogDriver&)> script;
    };
    const Case cases[] = {
        {"Escape in the panel", [](FileDialogDriver& d) { d.Panel().PressEscape(); }},
        {"the frame's close box", [](FileDialogDriver& d) { UserInputClose(GetParent(d.Request().panel)); }},
        {"the user's cancel", [](FileDialogDriver& d) { d.Cancel(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelDialog dialog;
        ui.NextFileDialogScript([&](FileDialogDriver& d) {
            c.script(d);
            EXPECT_TRUE(d.IsEnded());
            EXPECT_FALSE(d.Accept("/tmp/late.txt"));
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_TRUE(dialog.GetPathName().IsEmpty());
    }
}

TEST_F(FileDialogPanelTest, PlainAnswersGoThroughTheNameCheck)
{
    PanelDialog accepted;
    ui.NextFileDialog({"/tmp/plain.txt"});
    EXPECT_EQ(accepted.DoModal(), IDOK);
    EXPECT_EQ(accepted.m_Field, "start");

    PanelDialog refused;
    ui.ExpectProblems();
    ui.NextFileDialog({"/tmp/plain.bad"});
    EXPECT_EQ(refused.DoModal(), IDCANCEL);
    ASSERT_EQ(ui.Problems().size(), 1u);
}
