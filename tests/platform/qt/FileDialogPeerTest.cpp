// The Qt peer's file dialog (offscreen): with an extension panel, the panel's
// widget is shown inside the dialog, the user's choice of file type reaches
// the panel, a refused name keeps the dialog open, and Cancel leaves no name;
// without one, the program's type texts as written, a Japanese list whose
// columns show their texts whole, and the dialog centred on its owner.

#include "platform/afx/Afx.h"
#include "platform/qt/QtPeer.h"
#include "platform/testkit/HeadlessUi.h"
#include "platform/text/Cp932.h"

#include "tests/support/TestSupport.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace {

constexpr int PANEL_ID = 64030;
constexpr int OWNER_ID = 64031;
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

const DialogTemplate kOwner = ToolWindowDialog(OWNER_ID, "owner", 300, 200, WS_VISIBLE);

} // namespace

TEST(FileDialogPeer, ProgramTypesJapaneseListAndCentredOnTheOwner)
{
    HeadlessUi ui(true);
    RegisterDialogTemplate(&kOwner);
    TestTempDir dir;
    std::filesystem::create_directory(dir.File("sub"));
    ASSERT_TRUE(WriteFileBytes(dir.File("site.las"), "LASF"));
    ASSERT_TRUE(WriteFileBytes(dir.File("notes.txt"), "text"));
    CDialog owner;
    ASSERT_TRUE(owner.Create(OWNER_ID, nullptr));
    // Where the dialog fits on the offscreen screen (800 x 600) when centred on it.
    owner.SetWindowPos(nullptr, 150, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT o;
    owner.GetWindowRect(&o);

    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "LAS File (*.las,*.laz)|*.las;*.laz||", &owner);
    const std::string folder = dir.Path();
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    PeerFileDialogLook sub, las, txt;
    bool listed = false, txtListed = true;
    ui.NextFileDialogScript([&](FileDialogDriver& d) {
        d.ShowWithPeer([&] {
            listed = PeerFileDialogLookAt("sub", 10000, &sub) && PeerFileDialogLookAt("site.las", 10000, &las);
            txtListed = PeerFileDialogLookAt("notes.txt", 300, &txt);
        });
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_TRUE(listed);
    EXPECT_FALSE(txtListed);   // the type's patterns choose what is listed
    EXPECT_EQ(sub.types, (std::vector<std::string>{"LAS File (*.las,*.laz)"}));
    ASSERT_EQ(sub.cells.size(), 4u);
    EXPECT_EQ(sub.cells[2], U8(u8"フォルダ"));
    EXPECT_TRUE(std::regex_match(sub.cells[3], std::regex(R"(\d{4}/\d{2}/\d{2} \d{1,2}:\d{2})"))) << sub.cells[3];
    for (const PeerFileDialogLook* look : {&sub, &las})
        for (size_t c = 0; c < look->whole.size(); ++c) EXPECT_TRUE(look->whole[c]) << look->cells[0] << " " << c;
    // Centred within the frames' few pixels.
    EXPECT_LE(std::abs((sub.x + sub.width / 2) - (o.left + o.right) / 2), 4);
    EXPECT_LE(std::abs((sub.y + sub.height / 2) - (o.top + o.bottom) / 2), 4);
    owner.DestroyWindow();
}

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

// A name with a character the program's text cannot hold (here "é") would reach
// the program with "?" in its place, and a wave dash 〜 (U+301C, as the input
// methods here type it) as the full-width tilde ～ (U+FF5E): either way a save
// would write another file than the one chosen, beside it. The dialog refuses
// such a name with a word and stays open for another name.
TEST(FileDialogPeer, ANameTheProgramCannotHoldIsRefusedInTheDialog)
{
    for (const char8_t* name : {u8"/Caf\u00e9.RND", u8"/\u6e2c\u70b9\u301c5.RND", u8"/\u2016.RND", u8"/a\\b.RND"}) {
        SCOPED_TRACE(U8(name));
        HeadlessUi ui(true);
        TestTempDir dir;
        CFileDialog dialog(FALSE, "RND", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "RND (*.RND)|*.RND||");
        const std::string refused = dir.Path() + U8(name);
        const std::string taken = dir.Path() + U8(u8"/測量.RND");
        ui.NextFileDialogScript([&](FileDialogDriver& d) {
            d.ShowWithPeer([&] {
                EXPECT_TRUE(PeerFileDialogAccept(refused.c_str()));
                // Still open: another name is taken.
                EXPECT_TRUE(PeerFileDialogAccept(taken.c_str()));
            });
        });
        ASSERT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(std::string(dialog.GetFileName()), Utf8ToCp932(U8(u8"測量.RND")));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"使えない文字")), std::string::npos) << ui.MessageBoxes()[0].text;
    }
}

// The folder browser: a folder whose name the program's text cannot hold
// would reach it with "?" in its place (another folder, or none); it is
// refused with a word and the browser stays open for another folder.
TEST(FileDialogPeer, AFolderTheProgramCannotHoldIsRefusedInTheBrowser)
{
    HeadlessUi ui(true);
    TestTempDir dir;
    const std::string refused = dir.Path() + U8(u8"/Caf\u00e9");
    const std::string taken = dir.Path() + U8(u8"/測量");
    ASSERT_TRUE(std::filesystem::create_directory(refused));
    ASSERT_TRUE(std::filesystem::create_directory(taken));
    FolderDialogRequest request;
    request.initialDir = Utf8ToCp932(dir.Path());
    std::string folder;
    ASSERT_TRUE(PeerRunFolderDialog(request, [&] {
        EXPECT_TRUE(PeerFileDialogAccept(refused.c_str()));
        // Still open: another folder is taken.
        EXPECT_TRUE(PeerFileDialogAccept(taken.c_str()));
    }, &folder));
    EXPECT_EQ(folder, Utf8ToCp932(taken));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_NE(ui.MessageBoxes()[0].text.find(U8(u8"使えない文字")), std::string::npos) << ui.MessageBoxes()[0].text;
}

// A name typed longer than a path can be (4095 bytes as the program spells it)
// was taken and cut to fit by what keeps it (the DXF output, the trace output,
// the surface export, the mesh file), naming another file. The dialog refuses
// it with a word and stays open for another name.
TEST(FileDialogPeer, ANameLongerThanAPathIsRefusedInTheDialog)
{
    HeadlessUi ui(true);
    TestTempDir dir;
    const std::string refused = FolderForPathOf(dir.Path(), MAX_PATH, "a.RND") + "/a.RND";
    const std::string taken = dir.Path() + "/taken.RND";
    CFileDialog dialog(FALSE, "RND", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "RND (*.RND)|*.RND||");
    ui.NextFileDialogScript([&](FileDialogDriver& d) {
        d.ShowWithPeer([&] {
            EXPECT_TRUE(PeerFileDialogAccept(refused.c_str()));
            EXPECT_TRUE(PeerFileDialogAccept(taken.c_str()));
        });
    });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(std::string(dialog.GetPathName()), taken);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    const std::string& text = ui.MessageBoxes()[0].text;
    EXPECT_EQ(text.rfind(refused + U8(u8"\nこの名前は長すぎます（4095 バイトまで）。"), 0), 0u) << text.substr(4000);
}
