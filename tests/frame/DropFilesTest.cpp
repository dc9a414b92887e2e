// Files dropped from the desktop onto the program: the first one opens as the
// document and the main frame comes to the front; nothing opens while a modal
// dialog keeps the frame disabled, and a name CP932 cannot spell is refused,
// dropped or on the command line.
// Headless, private folders.

#include "tests/frame/ProgramFixture.h"

#include "platform/user/ShellApi.h"
#include "tests/support/Utf8.h"

namespace {

class DropFilesTest : public ProgramTest {};

} // namespace

TEST_F(DropFilesTest, TheDemoSiteDroppedOnTheViewOpensInTheMainFrame)
{
    ASSERT_TRUE(Start());
    ASSERT_EQ(g_RndCount, 0);
    const std::string site = CopyDemo("site");
    const std::string other = CopyDemo("other");
    HWND frame = app.m_pMainWnd->m_hWnd;
    HWND view = g_MainView->m_hWnd;

    // Under a modal dialog nothing opens: the drop is refused, and one already
    // on its way when the dialog came is let go.
    EnableWindow(frame, FALSE);
    EXPECT_FALSE(ui.DropFiles(view, {site}));
    EnableWindow(frame, TRUE);
    ASSERT_TRUE(UserInputDropFiles(view, {site}, {10, 10}));
    EnableWindow(frame, FALSE);
    ui.Pump();
    EnableWindow(frame, TRUE);
    ui.Pump();
    EXPECT_EQ(g_RndCount, 0);

    // A name CP932 cannot spell would come with '?' in its place, or (the wave
    // dash 〜) as another character, and open the other file of that spelling
    // that is here: it is refused with a word, and nothing opens.
    for (const char8_t* name : {u8"😀site", u8"site\u301c2"}) {
        const std::string unspellable = CopyDemo(U8(name));
        CopyDemo(Cp932ToUtf8(Utf8ToCp932(U8(name))));
        SCOPED_TRACE(unspellable);
        ui.ClearMessageBoxes();
        ASSERT_TRUE(ui.DropFiles(view, {unspellable}));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, Cp932ToUtf8(Utf8ToCp932(unspellable)) +
                                                 U8(u8"\nこの名前には、このプログラムで使えない文字が含まれています。"));
        EXPECT_EQ(g_RndCount, 0);
    }

    // The file manager is in front when the files come; the view passes them to
    // the frame, which keeps one document: the first file's.
    HWND elsewhere = CreateWindowEx(0, WC_STATIC, "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                    nullptr);
    ASSERT_EQ(GetActiveWindow(), elsewhere);
    ui.ClearMessageBoxes();
    ASSERT_TRUE(ui.DropFiles(view, {site, other}));
    EXPECT_EQ(g_RndCount, DEMO_POINTS);
    EXPECT_EQ(g_BndList[0], DEMO_OUTLINE);
    EXPECT_EQ(Title(), U8(u8"3Dビュワー Terrava - site.RND - Vistola"));
    EXPECT_EQ(std::string(g_MainDoc->GetPathName()), site);
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    DestroyWindow(elsewhere);
}

// Named on the command line, such a name is refused the same way before the
// program starts; one it can spell is taken as it is.
TEST_F(DropFilesTest, ACommandLineNameTheProgramCannotSpellIsRefusedBeforeTheStart)
{
    CString argument;
    EXPECT_TRUE(ProgramArgument(U8(u8"/d/測点～5.RND").c_str(), &argument));
    EXPECT_EQ(Cp932ToUtf8(static_cast<const char*>(argument)), U8(u8"/d/測点～5.RND"));

    for (const char8_t* name : {u8"/d/測点〜5.RND", u8"/d/Caf\u00e9.RND"}) {
        std::string program = "terrava", path = U8(name);
        SCOPED_TRACE(path);
        char* argv[] = {program.data(), path.data(), nullptr};
        ui.ClearMessageBoxes();
        EXPECT_EQ(RunProgram(app, 2, argv), 1);
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].text, Cp932ToUtf8(Utf8ToCp932(path)) +
                                                 U8(u8"\nこの名前には、このプログラムで使えない文字が含まれています。"));
        EXPECT_EQ(app.m_pMainWnd, nullptr);
    }
}
