// Every dialog template of the program, opened with its own class as the
// program opens it, against the keys and the close box: Escape (with the
// focus in its first field), the close box and its cancel button leave it;
// Enter on each push button the user sees presses that button (the click is
// caught on its way to the dialog, so that it does nothing); Enter in its
// first field does what the dialog does with Enter there. Templates that are
// no window of their own (bars, pages, panels, progress windows) name where
// they are met instead. Headless, the program on the demo site with a road,
// its stations and sections.

#include "tests/frame/ProgramFixture.h"
#include "tests/frame/TurnAlignment.h"
#include "tests/support/DialogKeys.h"

#include "alignment/CurveElementDlg.h"
#include "alignment/IpSetDlg.h"
#include "alignment/RouteSettings.h"
#include "alignment/RouteWindows.h"
#include "alignment/SnapRefDlg.h"
#include "alignment/StationDialogs.h"
#include "alignment/XyChangeDlg.h"
#include "background/BmpListDlg.h"
#include "background/MapTiles.h"
#include "background/BmpPosSet.h"
#include "background/Rndc2bmp.h"
#include "contour/ContourMapDlg.h"
#include "contour/ElevColorParams.h"
#include "contour/ContourRndDlg.h"
#include "contour/ContourRun.h"
#include "contour/QuickSet.h"
#include "contour/SliceAreaDlg.h"
#include "contour/SliceAreaInfo.h"
#include "contour/SliceCalc.h"
#include "contour/SliceVolumes.h"
#include "dxf/DxfContourListDlg.h"
#include "dxf/DxfInfoDlg.h"
#include "dxf/DxfInputDlg.h"
#include "dxf/DxfPictureDlg.h"
#include "exchange/Cloudlink.h"
#include "exchange/CustomTextDlg.h"
#include "exchange/CustomTextOut.h"
#include "exchange/DxfoutDlg.h"
#include "exchange/ImportDlg.h"
#include "exchange/LandXmlLoad.h"
#include "exchange/LandXmlTreeDlg.h"
#include "exchange/LasOutDlg.h"
#include "exchange/NmeaDlg.h"
#include "exchange/TextExports.h"
#include "exchange/TraseMDlg.h"
#include "mesh/HeightCalcDlg.h"
#include "mesh/MeshElevDlg.h"
#include "mesh/MeshFrameDlg.h"
#include "mesh/MeshOutputDlg.h"
#include "mesh/MeshSections.h"
#include "mesh/MeshTextImport.h"
#include "mesh/MeshVolumeDlg.h"
#include "modes/ToolWindows.h"
#include "points/DupPoint.h"
#include "points/FlatPoints.h"
#include "points/HoleSel.h"
#include "points/Parallel.h"
#include "points/PosInputDlg.h"
#include "points/Random2View.h"
#include "points/RandomBox.h"
#include "points/RandomOffset.h"
#include "points/RandomSet.h"
#include "points/RndList.h"
#include "sections/CrossOdnDlg.h"
#include "sections/CrossSaveDlg.h"
#include "sections/CrossSectionWindow.h"
#include "sections/EarthworkDlg.h"
#include "sections/OdnSelectDlg.h"
#include "sections/ProfileWindow.h"
#include "sections/SectionCalcDlgs.h"
#include "sections/SectionState.h"
#include "tools/TowerIP.h"
#include "tin/BndAutoDlg.h"
#include "ui/AboutDlg.h"
#include "ui/BackupMsg.h"
#include "ui/ColorSet.h"
#include "ui/DataClear.h"
#include "ui/ElevLegends.h"
#include "ui/GcolSet.h"
#include "ui/HouganSet.h"
#include "ui/HtfInput.h"
#include "ui/MainColorSet.h"
#include "ui/RTestDlg.h"
#include "ui/RndCompDlg.h"
#include "ui/ScreenInfoDlg.h"
#include "ui/SelBoxPoly.h"
#include "ui/SelectVistolaOutputDlg.h"
#include "ui/Set19.h"
#include "ui/SmallRndParaDlg.h"
#include "ui/SyosuSet.h"
#include "xml/MapCodeDlg.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace dialog_keys;

// Puts every row of one dialog table through the same key checks. Cases() holds the table; each
// row knows how to open its window, and the three key tests loop over the rows, passing over those
// that only name a place. For each check the fixture's OnOpened opens the window afresh through
// CheckOpened, hands it to the check and then sweeps away what is left, so that no check starts
// from the state another one left. SetUp first builds the TIN, road, stations and sections that
// the openers rely on. A fourth test compares the table with the registered templates. The fixture
// is declared ahead here because the functions in a row take it by reference.
class DialogKeysTest;

// One template: how its window opens, and what Enter in a field means there.
// open runs DoModal for a modal dialog (the test's script then drives it) or
// makes a modeless one; where is set for a template that is no window of its
// own (the window it shows in, or why it is not a window the user leaves).
struct DialogCase {
    // The template's number. It may occur in one row only, and every registered template needs a
    // row; EveryTemplateHasItsCase fails otherwise.
    int id;
    // Handed to CheckOpened, and it must match the opener: true when open returns only after the
    // dialog has ended, false when it returns with the window still up.
    bool modal;
    // Is nullptr in the rows that set where. Calling an empty std::function throws, so each key
    // test looks at where before it opens anything.
    std::function<void(DialogKeysTest&)> open;
    // Rows that leave this out expect Enter in the field to press a button.
    FieldEnter field = FieldEnter::Presses;
    int enterPresses = 0;   // with Presses: the button, when not the template's default
    // A non-null text takes the row out of the three key tests; it still counts as the template's
    // row in EveryTemplateHasItsCase.
    const char* where = nullptr;
    std::function<void(DialogKeysTest&)> ready;   // what to wait for before the keys
};

// The using lines make these members public, because the openers are lambdas outside the class and
// reach the program only through the fixture reference they are given.
class DialogKeysTest : public ProgramTest {
public:
    using ProgramTest::Command;
    using ProgramTest::data;
    using ProgramTest::programFolder;
    using ProgramTest::ui;

    // The demo site's TIN, a road of three IPs, stations every 20 m and their sections.
    void SetUp() override
    {
        // The base comes first, since everything below works through the program and the ui driver
        // it prepares.
        ProgramTest::SetUp();
        // A fatal failure here ends SetUp and makes gtest skip the test body, but TearDown still
        // runs. That is why CloseEverything copes with a missing frame or view.
        ASSERT_TRUE(Start({CopyDemo().c_str()}));
        // The TIN has to exist before the section calculation further down, which takes its ground
        // heights from it.
        Command(ID_TIN_CALC);
        InitRouteSectionSettings();
        // The legs run from (-31300, -10700) to (-31220, -10480), about 234 m, and on to (-31280,
        // -10260), about 228 m. At a spacing of 20 m that gives a little over twenty stations.
        SetTestIps({{"BP", 0, -31300, -10700, 0}, {"IP", 1, -31220, -10480, 150}, {"EP", 0, -31280, -10260, 0}});
        // The script is set before the command that opens the dialog: the command does not come
        // back until the dialog has ended, so nothing could be clicked afterwards.
        ui.OnModal(2097, [](DialogDriver& d) {
            d.SetText(1502, "20");
            d.Click(2177);
        });
        Command(ID_STATION_CALC);
        // As with the stations, the script and the answer to the message box must both be waiting
        // before the command runs.
        ui.OnModal(2040, [](DialogDriver& d) { d.Click(2177); });
        ui.AnswerMessageBoxes({IDNO});
        Command(ID_JODN_CALC);
        // Checked here so that a road without sections fails once as a preparation error, and not
        // as a row of puzzling dialog failures later.
        ASSERT_EQ(g_SectionsComputed, 1);
        ui.ExpectProblems();
    }
    void TearDown() override
    {
        // Windows go while the road they may show is still there. The counts are cleared next,
        // because they are globals that outlive this fixture, and the base takes the program down
        // last.
        CloseEverything();
        g_IpCount = g_RsnStationCount = 0;
        ProgramTest::TearDown();
    }

    // Gives the openers the main window as a parent. CloseEverything tests the result for null, as
    // it also runs after a start that failed.
    CWnd* Frame() { return app.m_pMainWnd; }

    // Opens the case's window, runs check on it and closes what is left open.
    void OnOpened(const DialogCase& c, const std::function<void(DialogDriver&)>& check)
    {
        // Binds the fixture so that CheckOpened gets a function without arguments; it stays empty
        // when the row has nothing to wait for. It holds c by reference and so must not be kept
        // beyond this call.
        std::function<void()> ready;
        if (c.ready) ready = [&] { c.ready(*this); };
        CheckOpened(ui, c.id, c.modal, [&] { c.open(*this); }, ready, check);
        // Needed even when the check has closed its own window, because an opener can leave
        // another one behind: rows 132 and 2569 first open the station list 2098 and then press a
        // button in it. A window still open would be in the way of the next opening.
        CloseEverything();
    }

    // Every window but the main one goes (a modeless one by its close box,
    // else destroyed) and every mode ends.
    void CloseEverything()
    {
        // Messages still queued are handled first, so that a window already on its way out is not
        // taken for an open one.
        ui.Pump();
        // Modes end before the windows are swept, so the list below is taken with no mode active.
        if (g_MainView) g_MainView->m_Modes.ResetModes();
        // The first round asks each window to close as a user would. The second lists the windows
        // again and destroys those that stayed, for instance one that refused to close.
        for (int round = 0; round < 2; ++round) {
            for (HWND h : AllWindows()) {
                // The list was taken before the first window closed, so a handle in it may be dead
                // by now. Child windows are skipped because they go with their parent, and without
                // a frame nothing is closed, as the main window could not be told from the others.
                if (!IsWindow(h) || GetAncestor(h, GA_ROOT) != h || !Frame() || h == Frame()->m_hWnd) continue;
                // Only visible windows made from a dialog template are closed; hidden ones and
                // those with template id 0 stay.
                if (GetDialogTemplateId(h) == 0 || !IsWindowVisible(h)) continue;
                // SC_CLOSE is what the close box itself sends, so the window's own closing code
                // runs, including any clean-up it does there.
                if (round == 0) SendMessage(h, WM_SYSCOMMAND, SC_CLOSE, 0);
                else DestroyWindow(h);
                // Lets the effects of this close happen before the next handle is tested with
                // IsWindow.
                ui.Pump();
            }
        }
    }
};

// ---- The openers ------------------------------------------------------------------------------

template <class T, class... A>
std::function<void(DialogKeysTest&)> Modal(A... args)
{
    // The arguments are copied into the lambda, because the table is built once and its openers
    // run much later. A nullptr argument keeps its own type this way and still converts to
    // whatever pointer the constructor wants, which a plain 0 held as an int would not.
    return [=](DialogKeysTest&) {
        // Made anew for each opening, so values typed into the members of one dialog object do not
        // reach the next check.
        T dialog(args...);
        // Does not return until the dialog has ended; the check therefore runs inside this call.
        dialog.DoModal();
    };
}

std::function<void(DialogKeysTest&)> ByCommand(UINT command)
{
    // Takes the route of the user's menu or button, so whatever the program does before showing
    // the window is part of what is tested.
    return [command](DialogKeysTest& t) { t.Command(command); };
}

// A tool window made as its mode makes it, and shown (some wait for the
// mode's first click to show).
std::function<void(DialogKeysTest&)> ByToolWindow(int id)
{
    return [id](DialogKeysTest& t) {
        // Use this only with ids that have a tool window slot, as the next line dereferences the
        // slot directly.
        MakeToolWindow(id, t.Frame());
        // The slot holds the window pointer, which is read only after the window was made. Should
        // the making have failed, nothing is shown here and the missing window is left for the
        // check to find.
        if (CWnd* w = *ToolWindowSlot(id); w && IsWindow(w->m_hWnd)) w->ShowWindow(SW_SHOW);
    };
}

// A modal dialog that a button of a modeless window opens.
std::function<void(DialogKeysTest&)> FromWindow(int windowId, std::function<void(DialogKeysTest&)> openWindow,
                                                int button)
{
    return [=](DialogKeysTest& t) {
        openWindow(t);
        // Gives the window the chance to finish appearing, since it is looked up by its template
        // id among the shown dialogs.
        t.ui.Pump();
        HWND w = ShownDialog(windowId);
        // Leaves only this lambda when it fails, so the button is not clicked on a null handle.
        ASSERT_NE(w, nullptr) << "window " << windowId << " did not open";
        // The click opens the modal dialog, so control stays in this call until the check's script
        // has ended that dialog. Only then does the opener return, with the modeless window still
        // open.
        DialogDriver(t.ui, w).Click(button);
    };
}

// A modal dialog that a button of another modal dialog opens.
std::function<void(DialogKeysTest&)> FromDialog(int dialogId, std::function<void(DialogKeysTest&)> openDialog,
                                                int button)
{
    return [=](DialogKeysTest& t) {
        t.ui.OnModal(dialogId, [button](DialogDriver& d) {
            d.Click(button);
            if (IsWindow(d.Handle()) && !IsDialogEnded(d.Handle())) EndDialog(d.Handle(), IDCANCEL);
        });
        openDialog(t);
    };
}

// Declared here because the tests use the table while it is defined at the end of the file. Both
// places lie in the unnamed namespace of this one source file and so mean the same function.
const std::vector<DialogCase>& Cases();

} // namespace

// ---- The checks ----------------------------------------------------------------------------------

TEST_F(DialogKeysTest, EscapeTheCloseBoxAndCancelLeaveEveryDialog)
{
    for (const DialogCase& c : Cases()) {
        if (c.where) continue;
        // Adds the template's number to every failure below it; without it a failure in the shared
        // check functions would not tell which row it belongs to.
        SCOPED_TRACE("dialog " + std::to_string(c.id));
        // Three openings and not one, because each of these checks ends with the window gone.
        OnOpened(c, [&](DialogDriver& d) { CheckEscapeCloses(ui, d); });
        OnOpened(c, [&](DialogDriver& d) { CheckCloseBoxCloses(d); });
        OnOpened(c, [&](DialogDriver& d) { CheckCancelCloses(d); });
    }
}

TEST_F(DialogKeysTest, EnterOnEachPushButtonPressesIt)
{
    for (const DialogCase& c : Cases()) {
        if (c.where) continue;
        SCOPED_TRACE("dialog " + std::to_string(c.id));
        // One opening serves all the buttons: a caught click does nothing, so the dialog is still
        // there for the next button.
        OnOpened(c, [&](DialogDriver& d) { CheckEnterPressesEachButton(ui, d); });
    }
}

TEST_F(DialogKeysTest, EnterInAFieldDoesWhatTheDialogSays)
{
    for (const DialogCase& c : Cases()) {
        if (c.where) continue;
        SCOPED_TRACE("dialog " + std::to_string(c.id));
        // A row's own button goes before the template's default. Row 117 leaves enterPresses at 0
        // and so gets DefaultButton(117).
        const int presses = c.enterPresses ? c.enterPresses : DefaultButton(c.id);
        // The field behaviour and the button go in together; the button matters to rows whose
        // field is Presses, while NextField and Stays describe an Enter that presses none.
        OnOpened(c, [&](DialogDriver& d) { CheckEnterInAField(ui, d, c.field, presses); });
    }
}

// Every template the program registers has its row, and the windows named
// as a template's place have theirs.
TEST_F(DialogKeysTest, EveryTemplateHasItsCase)
{
    std::set<int> listed;
    // insert gives second as false when the number is already in the set, which shows a template
    // listed twice. Rows with a where text are counted like the others.
    for (const DialogCase& c : Cases()) EXPECT_TRUE(listed.insert(c.id).second) << "dialog " << c.id << " twice";
    // Tries each nonzero 16-bit number, 1 to 65535, the range an integer resource id can have.
    // EXPECT is used so that one run names all the templates lacking a row.
    for (int id = 1; id < 0x10000; ++id)
        if (FindDialogTemplate(id)) EXPECT_TRUE(listed.count(id)) << "dialog " << id << " has no case";
}

// ---- The table ------------------------------------------------------------------------------------

namespace {

// Members left out at the end of a row take the defaults of DialogCase. A row such as {117, MODAL,
// Modal<CTorikomiDlg>()} thus means that Enter in a field presses the template's default button,
// with no place named and nothing to wait for.
const std::vector<DialogCase>& Cases()
{
    constexpr bool MODAL = true, MODELESS = false;
    // Short names for the field behaviours, so that a row shows at its end how it differs from the
    // default.
    const auto next = FieldEnter::NextField;
    const auto stays = FieldEnter::Stays;
    const auto presses = FieldEnter::Presses;
    // Built on the first call and kept for the whole run, while gtest makes a new fixture for each
    // test. An opener must therefore use the fixture it is handed and never hold on to one.
    static const std::vector<DialogCase> cases = {
        // ---- Windows of no dialog of their own
        {114, MODELESS, nullptr, presses, 0, "the progress window of the long computations: no controls, 'Q' aborts"},
        {123, MODAL, nullptr, presses, 0, "the stand-in of a message box: it ends itself as it opens"},
        {176, MODELESS, nullptr, presses, 0, "the bottom bar of the main window"},
        {179, MODELESS, nullptr, presses, 0, "the top bar of the main window"},
        {177, MODELESS, nullptr, presses, 0, "a side bar of the main window"},
        {178, MODELESS, nullptr, presses, 0, "a side bar of the main window"},
        {218, MODELESS, nullptr, presses, 0, "a side bar of the main window"},
        {219, MODELESS, nullptr, presses, 0, "a side bar of the main window"},
        {220, MODELESS, nullptr, presses, 0, "a side bar of the main window"},
        {221, MODELESS, nullptr, presses, 0, "a side bar of the main window"},
        {222, MODELESS, nullptr, presses, 0, "a side bar of the main window"},
        {223, MODELESS, nullptr, presses, 0, "a side bar of the main window"},
        {1992, MODAL, nullptr, presses, 0, "the panel of the picture's save dialog (FileDialogsTest)"},
        {2041, MODELESS, nullptr, presses, 0, "the progress window of the section calculations"},
        {2069, MODELESS, nullptr, presses, 0, "a page of the colour map 2068"},
        {2070, MODELESS, nullptr, presses, 0, "a page of the colour map 2068"},
        {2071, MODELESS, nullptr, presses, 0, "a page of the colour map 2068"},
        {2544, MODELESS, nullptr, presses, 0, "a page of the settings window 2547"},
        {2545, MODELESS, nullptr, presses, 0, "a page of the settings window 2547"},
        {2546, MODELESS, nullptr, presses, 0, "a page of the settings window 2547, never shown"},
        {285, MODELESS, nullptr, presses, 0, "the viewer's form of the water simulation (ViewerDialogKeysTest)"},

        // ---- Modal dialogs
        {117, MODAL, Modal<CTorikomiDlg>()},
        {121, MODAL, Modal<CCustomTextDlg>()},
        {122, MODAL,
         [](DialogKeysTest& t) {
             // Lies in the test's own data folder and is written again at each opening.
             const std::string xml = t.data.File("keys.xml");
             // One named group with a single point is enough to give the scan something to list.
             // If the file cannot be written, the opener returns before it shows the dialog.
             ASSERT_TRUE(WriteFileBytes(xml, "<?xml version=\"1.0\"?><LandXML><CgPoints name=\"a\"><CgPoint>1 2 3"
                                             "</CgPoint></CgPoints></LandXML>"));
             // Only receives the choice; the test looks at the keys and not at what was chosen.
             std::vector<LandXmlImportItem> items;
             ChooseLandXmlItems(nullptr, xml.c_str(), LANDXML_IMPORT_KINDS, LANDXML_IMPORT_NOTE, &items);
         },
         presses, 0, nullptr,
         // The keys come once the file is scanned (while it is, the first close stops the scan).
         [](DialogKeysTest& t) {
             // The pointer is tested first, as there may be no scan thread to wait for.
             if (g_LandXmlScanThread) g_LandXmlScanThread->WaitForScan();
             // Messages queued during the wait are handled before the first key arrives.
             t.ui.Pump();
         }},
        {127, MODAL, Modal<CHightCalcNew>()},
        {132, MODAL, FromWindow(2098, ByCommand(ID_STATION_LIST), 2569), next},
        {166, MODAL, Modal<CCustomTextOutDlg>()},
        {175, MODAL, Modal<CRTestDlg>()},
        {1983, MODAL, Modal<CAboutDlg>()},
        {1985, MODAL, Modal<CAreaInfo>(), next},
        {1987, MODAL, Modal<CBndAuto>(), next},
        {1993, MODAL, Modal<CColorSet>()},
        {1994, MODAL, Modal<CContadd>()},
        {1998, MODAL, Modal<CContStep>(), next},
        {1999, MODAL, Modal<CContVolCalc>()},
        {2001, MODAL, Modal<CContSel>()},
        {2002, MODAL, Modal<CContUse>()},
        {2003, MODAL, Modal<CCrossSave>(), next},
        {2005, MODAL, Modal<CCrossOdn_DXF>(), next},
        {2006, MODAL, Modal<CDataClear>()},
        {2012, MODAL, Modal<CPosInputDlg>("", 1.0, 2.0, 3.0)},
        {2022, MODAL, Modal<CDoryo_Calc>(), next},
        {2023, MODAL, Modal<CDoryo_List>()},
        {2024, MODAL, Modal<CDxf2bmp>()},
        {2025, MODAL, Modal<CDXFINP>()},
        {2026, MODAL, Modal<CDxfout>(), next},
        {2029, MODAL, Modal<CFlatDel>(), next},
        {2031, MODAL, Modal<CGcolSet>()},
        {2033, MODAL, Modal<CHoleSel>()},
        {2034, MODAL, Modal<CHouganSet>()},
        {2035, MODAL, Modal<CHTF_inp>()},
        {2037, MODAL, Modal<CIpSet>(), next},
        {2040, MODAL, Modal<CJodn_calc>(), next},
        {2042, MODAL, Modal<CJDN_RND_OUT>()},
        {2044, MODAL, Modal<CVorikEDIT>(1, nullptr), stays},
        {2047, MODAL, Modal<CListDialog>()},
        {2048, MODAL, Modal<CMeshAreaSel>()},
        {2049, MODAL, Modal<CMeshtxt_type>()},
        {2050, MODAL, Modal<CMeshElevCalc>()},
        {2051, MODAL, Modal<CMeshHClip>()},
        {2052, MODAL, Modal<CMeshCsvInp>()},
        {2053, MODAL, Modal<CMeshEdit>()},
        {2054, MODAL, Modal<CMeshFile>()},
        {2055, MODAL, Modal<CMeshInpSel>()},
        {2056, MODAL, Modal<CMeshJodn>()},
        {2057, MODAL, Modal<CMeshSet>()},
        {2060, MODAL, Modal<COdnSelect>()},
        {2064, MODAL, Modal<COudanEDIT>(), stays},
        {2067, MODAL, Modal<CDupPoint>(), next},
        {2073, MODAL, Modal<CParallel>(), next},
        {2075, MODAL, Modal<CPltcdin>()},
        {2078, MODAL, Modal<CQuickSet>()},
        {2079, MODAL, Modal<CQuickSet2>(), next},
        {2080, MODAL, Modal<CQodnParan>()},
        {2083, MODAL, Modal<CRandom2_view>()},
        {2085, MODAL, Modal<CRandomOffset>(), next},
        {2086, MODAL, Modal<CRandomSet>(), next},
        {2087, MODAL, Modal<CRandom_Box>(), next},
        {2092, MODAL, Modal<CRndc2bmp>(), next},
        {2096, MODAL, Modal<CRndComp>(), stays},
        {2097, MODAL, Modal<CRsnCalc>(), next},
        {2099, MODAL, Modal<CRsnEdit>()},
        {2102, MODAL, Modal<CSet_19>()},
        {2110, MODAL, Modal<CSyosuSet>()},
        {2113, MODAL, Modal<CTowerIP>()},
        {2114, MODAL, Modal<CTraseM>(), next},
        {2117, MODAL, Modal<CVolCalc>()},
        {2121, MODAL, Modal<CXML_inp>()},
        {2122, MODAL, Modal<CXY_chg>()},
        {2123, MODAL, Modal<CYsoDlg>()},
        {2124, MODAL, Modal<CZahyoukei>()},
        {2569, MODAL, FromWindow(2098, ByCommand(ID_STATION_LIST), 2568), next},
        {2583, MODAL, Modal<CSelectVistolaOutputDlg>()},
        {2587, MODAL,
         [](DialogKeysTest& t) {
             // The library has to be in the program folder before the dialog is made. Overwriting
             // is needed because the Escape test opens this row three times in one program folder,
             // and copy_file would throw at the second copy.
             std::filesystem::copy_file(CLOUDLINK_LIBRARY, t.programFolder.File("libCloudlink.so"),
                                        std::filesystem::copy_options::overwrite_existing);
             CLasOutDlg dialog;
             dialog.DoModal();
             // Released once the dialog has ended, ahead of the next opening, which copies the
             // library file again.
             FreeCloudlink();
         }},
        {2591, MODAL, Modal<CJPDigitalMapCodeDlg>()},
        {7046, MODAL,
         [](DialogKeysTest&) {
             // The first pair repeats the BP of the road in SetUp, and the second is 100 more in
             // each value, so the area is a small square at the start of the road.
             const double rect[4] = {-31300, -10700, -31200, -10600};
             MakeBackgroundFromTiles(nullptr, rect);
         }},

        // ---- Modeless windows
        {101, MODELESS, [](DialogKeysTest& t) { new CSmpDialog(t.Frame()); }},
        {112, MODELESS, ByCommand(ID_ALL_VIEW)},
        {113, MODELESS, ByCommand(ID_MAIN_COLOR_SET)},
        {115, MODELESS, ByCommand(ID_SIMA_EXPORT), next},
        {116, MODELESS, ByToolWindow(116), next},
        {125, MODELESS, ByCommand(ID_SOLAR_PANEL), next},
        {126, MODELESS, ByCommand(ID_IP_SET)},
        {172, MODELESS, ByCommand(ID_MAIN_POINT_LIST)},
        {174, MODELESS, ByCommand(ID_REVERSE_STAKES), next},
        {408, MODELESS, ByCommand(ID_TIN_BREAKLINE)},
        {1984, MODELESS, ByToolWindow(1984), next},
        {1986, MODELESS, [](DialogKeysTest& t) { new CAreaList(t.Frame()); }},
        {1988, MODELESS, [](DialogKeysTest& t) { new CBmpPosSet(t.Frame()); }, next},
        {1989, MODELESS, [](DialogKeysTest& t) { new CBackupMsg(t.Frame()); }},
        {1990, MODELESS, ByCommand(ID_BLOCK_DELETE), next},
        {1991, MODELESS, [](DialogKeysTest& t) { new CBmpListDlg(t.Frame()); }, stays},
        {1995, MODELESS, ByCommand(ID_CONTOUR_TOOL), next},
        {1997, MODELESS, [](DialogKeysTest& t) { new CContAreaCalc(t.Frame()); }},
        {2000, MODELESS, [](DialogKeysTest& t) { new CContVolList(t.Frame()); }},
        {2004, MODELESS, ByToolWindow(2004), next},
        {2021, MODELESS, ByCommand(ID_TIN_HOLE_SET)},
        {2027, MODELESS,
         [](DialogKeysTest& t) {
             // Made on the heap because a modeless window lives on after this opener has returned.
             auto* list = new CDxfContourList(1.0);
             // When no window came about, nothing else would free the object, so it is deleted
             // here; after a successful Make it must be left alone.
             if (!list->Make(t.Frame())) delete list;
         },
         next},
        {2028, MODELESS, ByToolWindow(2028), next},
        {2030, MODELESS, ByCommand(ID_TIN_WATER_RUN), next},
        {2036, MODELESS, ByCommand(ID_IP_LIST)},
        {2043, MODELESS, ByCommand(ID_PROFILE_WINDOW), stays},
        {2045, MODELESS, ByCommand(ID_VIEW_LIGHT)},
        {2046, MODELESS, ByCommand(ID_LINE_NUMBERS), next},
        {2059, MODELESS, ByCommand(ID_MOVE_ROTATE), next},
        {2062, MODELESS, ByCommand(ID_CROSS_SECTION_WINDOW), stays},
        {2066, MODELESS, ByCommand(ID_SECTION_SHIFT), stays},
        {2068, MODELESS, ByCommand(ID_VIEW_ELEV_COLOR), next},
        {2074, MODELESS, ByCommand(ID_PLUS_STATIONS)},
        {2076, MODELESS, ByCommand(ID_BLOCK_SELECT), next},
        {2077, MODELESS, [](DialogKeysTest&) { ToggleDxfInfo(); }, next},
        {2081, MODELESS, ByToolWindow(2081), stays},
        {2088, MODELESS, ByCommand(ID_POINT_ADD_MOUSE), next},
        {2089, MODELESS, ByToolWindow(2089), next},
        {2093, MODELESS,
         [](DialogKeysTest&) {
             auto* dialog = new CContourRnd;
             // The same rule as for the contour list 2027: the object is freed here only when its
             // window could not be created.
             if (!dialog->Create(CContourRnd::IDD, nullptr)) delete dialog;
         },
         next},
        {2094, MODELESS, ByCommand(ID_POINT_LIST), stays},
        {2098, MODELESS, ByCommand(ID_STATION_LIST)},
        {2100, MODELESS, ByCommand(ID_SCREEN_INFO)},
        {2101, MODELESS, ByCommand(ID_POINT_BATCH_EDIT)},
        {2105, MODELESS,
         [](DialogKeysTest& t) {
             // The colour settings decide which legend appears: the same call opens 2105 with
             // these two values and 2109 with the stripes scheme. They are globals that the row
             // does not put back, so each legend row sets what it needs before the call.
             g_ElevColorParams.ColorScheme = ELEV_SCHEME_SLOPE;
             g_ElevColorParams.TwoColorSlope = 0;
             OpenElevColorLegends(t.Frame());
         },
         next},
        {2109, MODELESS,
         [](DialogKeysTest& t) {
             // Set at every opening, since row 2105 leaves the slope scheme behind when it runs
             // before this one.
             g_ElevColorParams.ColorScheme = ELEV_SCHEME_STRIPES;
             OpenElevColorLegends(t.Frame());
         }},
        {2111, MODELESS, ByCommand(ID_TEXT_FLAGS), next},
        {2112, MODELESS, ByToolWindow(2112), stays},
        {2115, MODELESS, ByCommand(ID_TUNNEL), next},
        {2116, MODELESS, ByToolWindow(2116), next},
        {2118, MODELESS, ByCommand(ID_TIN_VOLUME_DATUM)},
        {2120, MODELESS, ByCommand(ID_WATER_SIMULATION), next},
        {2466, MODELESS, [](DialogKeysTest&) { new CSmallRndParaDlg; }},
        {2476, MODELESS,
         [](DialogKeysTest& t) {
             const std::string log = t.data.File("keys.nmea");
             // A single position sentence is enough for a log. Its angles are degrees followed by
             // minutes: 3539.0000 is 35 degrees 39 minutes, or 35.65 north, and 13945.0000 is
             // 139.75 east.
             ASSERT_TRUE(WriteFileBytes(log, "$GPGGA,012345.00,3539.0000,N,13945.0000,E,1,08,1.0,10.0,M,0.0,M,,*00\r\n"));
             new CNmeaDialog(log.c_str(), t.Frame());
         }},
        {2540, MODELESS, ByToolWindow(2540), stays},
        {2547, MODELESS, ByCommand(ID_SETTINGS)},
    };
    // Returned by reference to the static table, so the rows that the tests and OnOpened refer to
    // stay valid throughout.
    return cases;
}

} // namespace

