// The frame's link to the 3D viewing program (鳥瞰図 > 起動・終了, 3D自動更新)
// and the contour plot (作図 > 等高線作図), both sibling programs of the
// program folder.

#include "frame/MainFrm.h"

#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "contour/ContourState.h"
#include "frame/BirdsEye.h"
#include "frame/SiblingPrograms.h"
#include "platform/fs/FileApi.h"
#include "platform/res/Resources.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

constexpr char kBirdsEyeProgram[] = "R5MOX.exe";
constexpr char kBirdsEyePrefix[] = "r5mox";
constexpr char kContourPlotProgram[] = "WEXDARN.exe";
constexpr UINT IDS_SAVE_BEFORE_PLOT = 5619;   // "上書き保存してよろしいですか"
constexpr char kNoName[] = "No_Name";
constexpr size_t DATA_PATH_MIN = 5;

bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) != *prefix) return false;
    return true;
}

// The 3D programs of the program folder: "r5mox*" with ".exe" or no extension, by name.
std::vector<CString> FindBirdsEyePrograms()
{
    std::vector<CString> found;
    WIN32_FIND_DATA entry;
    const CString pattern = CString(g_ProgramFolder) + "*";
    HANDLE search = FindFirstFile(pattern, &entry);
    if (search == INVALID_HANDLE_VALUE) return found;
    do {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (!StartsWithNoCase(entry.cFileName, kBirdsEyePrefix)) continue;
        const char* dot = std::strrchr(entry.cFileName, '.');
        if (dot && !(std::strlen(dot) == 4 && StartsWithNoCase(dot, ".exe"))) continue;
        found.emplace_back(entry.cFileName);
    } while (FindNextFile(search, &entry));
    FindClose(search);
    std::sort(found.begin(), found.end(), [](const CString& a, const CString& b) { return std::strcmp(a, b) < 0; });
    return found;
}

CString WithoutExtension(const CString& name)
{
    const int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

// The programs started here read the data set from its file: one with unsaved
// changes, or named by a path the program made up (where another set's file may
// lie), is saved first. True when the file holds the data set, false when the
// user declined or the save was not made.
bool DataSetSavedForProgram(CWnd* frame)
{
    const auto unsaved = [] { return g_MainDoc && (g_MainDoc->IsModified() || g_MainDoc->PathIsMadeUp()); };
    if (!unsaved()) return true;
    if (AfxMessageBox(LoadStringOrEmpty(IDS_SAVE_BEFORE_PLOT), MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    const bool unnamed = g_MainDoc->GetTitle().Find(kNoName) >= 0;
    frame->SendMessage(WM_COMMAND, unnamed ? ID_FILE_SAVE_AS : ID_FILE_SAVE);
    return !unsaved();
}

} // namespace

// No 3D program window is ever found here, so every use starts one: the
// program chosen from the folder's 3D programs when there are several.
void CMainFrame::StartOrStopBirdsEye()
{
    if (!DataSetSavedForProgram(this)) return;
    CString program = kBirdsEyeProgram;
    const std::vector<CString> programs = FindBirdsEyePrograms();
    if (programs.size() > 1) {
        CMenu menu;
        if (!menu.CreatePopupMenu()) return;
        for (size_t i = 0; i < programs.size(); ++i)
            menu.AppendMenu(MF_STRING, i + 1, WithoutExtension(programs[i]));
        POINT at{};
        GetCursorPos(&at);
        const UINT chosen = static_cast<UINT>(menu.TrackPopupMenu(TPM_RETURNCMD, at.x, at.y, &m_wndTopBar));
        if (chosen < 1 || chosen > programs.size()) return;
        program = programs[chosen - 1];
    }
    std::vector<CString> arguments;
    if (g_ShowContours) arguments.emplace_back("-C");
    arguments.emplace_back(g_DataFilePath);
    // A program that does not start is reported, and the view is not followed.
    g_BirdsEyeAutoUpdate = LaunchSiblingProgram(program, arguments, g_ProgramFolder) ? -1 : 0;
}

void CMainFrame::OnBirdsEyeStartStop()
{
    StartOrStopBirdsEye();
    if (g_View3D) PublishBirdsEyeView();
}

void CMainFrame::OnUpdateBirdsEyeStartStop(CCmdUI* ui)
{
    ui->Enable(g_RndCount > 2 && g_DataFilePath[0] != '\0');
}

void CMainFrame::OnBirdsEyeAutoUpdate()
{
    if (g_BirdsEyeAutoUpdate == 0 && g_TriLineCount > 2) {
        g_BirdsEyeAutoUpdate = -1;
        PublishBirdsEyeView();
    } else {
        g_BirdsEyeAutoUpdate = 0;
    }
}

void CMainFrame::OnUpdateBirdsEyeAutoUpdate(CCmdUI* ui)
{
    ui->Enable(TRUE);
    ui->SetCheck(g_BirdsEyeAutoUpdate != 0);
}

void CMainFrame::OnContourPlot()
{
    if (!DataSetSavedForProgram(this)) return;
    if (std::strlen(g_DataFilePath) >= DATA_PATH_MIN) LaunchSiblingProgram(kContourPlotProgram, g_DataFilePath, g_ProgramFolder);
}

void CMainFrame::OnUpdateContourPlot(CCmdUI* ui)
{
    ui->Enable(g_RndValid != 0);
}
