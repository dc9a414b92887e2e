/*
 * Starts the program, opens its first document and catches up on drawing when the message queue is
 * idle. RunProgram converts the arguments and hands them over before InitInstance, which registers
 * the document template and then opens the named file or a new document. Only after that does it
 * try a lone snapshot and the matching alignment set, because both depend on the g_DataFilePath
 * the first open left. Each open or new document first notes on g_MainDoc what will be replaced,
 * so that the question about unsaved data covers just that, and resets the note afterwards.
 */
#include "app/TerravaApp.h"
#include "frame/WindowRequests.h"

#include "alignment/IpPoints.h"
#include "app/AlignmentSet.h"
#include "app/DataSetGuard.h"
#include "app/DataStore.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "app/TerravaView.h"
#include "app/WindowHelpers.h"
#include "background/BackImage.h"
#include "background/MapTiles.h"
#include "contour/ContourState.h"
#include "contour/ElevColorParams.h"
#include "exchange/Cloudlink.h"
#include "frame/MainFrm.h"
#include "mesh/MeshModel.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/Path.h"
#include "platform/kernel/Module.h"
#include "platform/kernel/Process.h"
#include "platform/text/Cp932.h"
#include "render/Scene.h"
#include "tools/TextFlags.h"
#include "ui/AboutDlg.h"
#include "app/ViewRequests.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef TERRAVA_BUILD_HOST
#define TERRAVA_BUILD_HOST "unknown"
#endif

namespace {

constexpr UINT MAIN_RESOURCE = 128;      // the full editing menu, its icon and accelerators
constexpr int RECENT_FILES = 4;
constexpr char REGISTRY_KEY[] = "KEZ Vistola64";
constexpr char VERBOSE_OPTION[] = "-verbose";

bool MouseButtonHeld()
{
    // The top bit of the SHORT result is set while the key is down, which makes the value
    // negative.
    return GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0;
}

// After a drag drew only the light layers, these layers ask for a full picture.
bool HeavyLayersShown()
{
    // Switches are tested for non-zero, since some use 1 and others -1 for on. Hidden points count
    // as well, and the background image counts only in 3D.
    return g_ShowIpNames || g_ShowTextFlags || g_ShowSimpleContours || g_ShowPointNames || g_ShowElevations ||
           g_ShowSliceContours || g_ShowContours || g_ShowElevColor || g_ElevColorParams.SlopeLineFlags ||
           !g_ShowRnd || g_ShowMeshElev || g_ShowMeshVolume || (g_ShowBackImage && g_View3D == 1);
}

} // namespace

std::vector<CString> ListFolderFiles(const char* folder, const char* pattern)
{
    const CString path = JoinFolderPath(folder, pattern);
    std::vector<CString> names;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(path, &data);
    if (find == INVALID_HANDLE_VALUE) {
        // No match is an empty list; anything else is worth a line on the console.
        if (GetLastError() != ERROR_FILE_NOT_FOUND) std::puts(Cp932ToUtf8("ファイル一覧を取得できませんでした").c_str());
        return names;
    }
    // FindFirstFile has already delivered an entry, so the body runs before the first
    // FindNextFile. A continue jumps to the loop condition and so still moves on to the next
    // entry.
    do {
        if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)) continue;
        names.emplace_back(data.cFileName);
    } while (FindNextFile(find, &data));
    FindClose(find);
    return names;
}

CString HelpFilePath(const char* programFolder, const char* programFile)
{
    char name[_MAX_FNAME];
    _splitpath(programFile, nullptr, nullptr, name, nullptr);
    CString base(name);
    // A program named "Plan_d.exe" looks for "Plan.pdf", the same help file as "Plan.exe".
    base.Replace("_d", "");
    return JoinFolderPath(programFolder, base + ".pdf");
}

BEGIN_MESSAGE_MAP(CTerravaApp, CWinApp)
    ON_COMMAND(ID_FILE_NEW, OnFileNew)
    ON_COMMAND(ID_APP_ABOUT_BOX, OnAppAbout)
    ON_COMMAND(ID_APP_HELP, OnHelp)
END_MESSAGE_MAP()

CTerravaApp::CTerravaApp() : CWinApp("Terrava") { InstallWindowRequests(); }

CString CTerravaApp::BuildStamp()
{
    CString stamp;
    stamp.Format("%s \n%d.%d.%d (%d:%d:%d)", TERRAVA_BUILD_HOST, 2019, 2, 12, 18, 0, 13);
    return stamp;
}

bool ProgramArgument(const char* utf8, CString* out)
{
    std::string text(utf8);
    // Options such as "-verbose" keep their text; made absolute, they would no longer begin with
    // '-' and would be taken for a document.
    if (!text.empty() && text[0] != '-') {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(text, error);
        // If no absolute path can be formed, the text stays as it was given.
        if (!error) text = absolute.string();
    }
    std::string cp932;
    const bool held = Cp932PathOf(text, &cp932);
    *out = CString(held ? cp932.c_str() : Utf8ToCp932(text).c_str());
    return held;
}

int RunProgram(CTerravaApp& app, int argc, char** argv)
{
    std::vector<CString> arguments;
    for (int i = 1; i < argc; ++i) {
        CString argument;
        // A name the program cannot spell would open (and a save replace) another file.
        if (!ProgramArgument(argv[i], &argument)) {
            ::MessageBox(nullptr, argument + PATH_NOT_HELD_TEXT, "", MB_OK | MB_ICONEXCLAMATION);
            // Leaves before InitInstance, so there is no window or document to take down.
            return 1;
        }
        arguments.push_back(argument);
    }
    // Has to precede InitInstance, which looks in these arguments for the document and for the
    // verbose option.
    app.SetArguments(std::move(arguments));
    if (app.InitInstance()) return app.Run();
    // A failed start can leave a frame behind. It is destroyed before ExitInstance frees the
    // library and the data set locks.
    if (app.m_pMainWnd && IsWindow(app.m_pMainWnd->m_hWnd)) app.m_pMainWnd->DestroyWindow();
    app.ExitInstance();
    return 1;
}

CDocument* CTerravaApp::OpenDocumentFile(LPCSTR path)
{
    CTerravaDoc* const doc = g_MainDoc;
    // CTerravaDoc::SaveModified reads this note while the framework's open runs, so it has to be
    // set first.
    if (doc) doc->NoteFileToOpen(path);
    CDocument* const opened = CWinApp::OpenDocumentFile(path);
    // The open may have destroyed or replaced the document. The old pointer is therefore compared
    // with g_MainDoc before it is used; a null path sets the question back to all parts.
    if (doc && g_MainDoc == doc) doc->NoteFileToOpen(nullptr);
    return opened;
}

void CTerravaApp::OnFileNew()
{
    CTerravaDoc* const doc = g_MainDoc;
    if (doc) doc->NoteNewSetToMake();
    CWinApp::OnFileNew();
    if (doc && g_MainDoc == doc) doc->NoteFileToOpen(nullptr);
}

BOOL CTerravaApp::OpenStartDocument()
{
    const CString document = DocumentArgument();
    if (document.IsEmpty()) {
        OnFileNew();
        // OnFileNew returns nothing. The document's constructor sets g_MainDoc, so a null pointer
        // here means that none was made.
        return g_MainDoc != nullptr;
    }
    return OpenDocumentFile(document) != nullptr;
}

CString CTerravaApp::DocumentArgument() const
{
    for (const CString& arg : m_Arguments)
        if (!arg.IsEmpty() && arg[0] != '-') return arg;
    return CString();
}

BOOL CTerravaApp::InitInstance()
{
    CWinApp::InitInstance();
    m_nCmdShow = SW_SHOWMAXIMIZED;
    // The recent file list is read from under this key, so it has to be set before
    // LoadStdProfileSettings.
    SetRegistryKey(REGISTRY_KEY);
    SayUnheldUserFolders();
    LoadStdProfileSettings(RECENT_FILES);

    // Opening or creating a document goes through a registered template, so this comes before
    // OpenStartDocument.
    AddDocTemplate(new CSingleDocTemplate(MAIN_RESOURCE, RUNTIME_CLASS(CTerravaDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CTerravaView)));

    if (!OpenStartDocument()) return FALSE;

    for (const CString& arg : m_Arguments) {
        if (arg == VERBOSE_OPTION) {
            AfxMessageBox(BuildStamp(), MB_OK);
            break;
        }
    }

    // A data set made for distribution: the one viewer snapshot of the program folder.
    if (std::strlen(g_DataFilePath) < 3 && g_RndCount == 0 && g_MainDoc) {
        const std::vector<CString> snapshots = ListFolderFiles(g_ProgramFolder, "*.VEW");
        // With several snapshots there is no telling which one is meant, so the start document
        // stays, as it does with none.
        if (snapshots.size() == 1) {
            const CString path = JoinFolderPath(g_ProgramFolder, snapshots.front());
            std::snprintf(g_DataFilePath, sizeof(g_DataFilePath), "%s", path.GetString());
            g_MainDoc->OnOpenDocument(path);
        }
    }

    // The alignment set of the same name in the program folder; its display file
    // beside it gives the view and the colouring.
    char name[_MAX_FNAME];
    // For a data file "site.RND" this looks for "site.ALG" in the program folder, whatever folder
    // the data came from. "site.CDF" is looked at only when the alignment file exists.
    _splitpath(g_DataFilePath, nullptr, nullptr, name, nullptr);
    if (name[0]) {
        const CString alignment = JoinFolderPath(g_ProgramFolder, CString(name) + ".ALG");
        if (PathFileExists(alignment)) {
            LoadAlignmentSet(alignment);
            const CString display = JoinFolderPath(g_ProgramFolder, CString(name) + ".CDF");
            if (PathFileExists(display)) {
                ApplyDisplayFileAfterLoad(display);
                RedrawMainViewFull();
            }
        }
    }

    if (m_pMainWnd) {
        m_pMainWnd->ShowWindow(SW_SHOW);
        m_pMainWnd->UpdateWindow();
    }
    return TRUE;
}

int CTerravaApp::ExitInstance()
{
    FreeCloudlink();
    // The locks of the data sets open go with the program.
    ReleaseDataSets();
    return CWinApp::ExitInstance();
}

BOOL CTerravaApp::OnIdle(LONG count)
{
    if (g_LineLayersDrawn == 0 && !MouseButtonHeld()) {
        // Set before the redraw is asked for, so one drag leads to one full picture and not to one
        // at every idle pass.
        g_LineLayersDrawn = -1;
        if (HeavyLayersShown()) RedrawMainViewFull();
    }
    if (g_TileShown && g_TileCalls.drawStatus) g_TileCalls.drawStatus(0);
    // A command that changed the ground has ended: no button held (a drag goes
    // on), and the main window takes input (while a dialog, a message box or a
    // computation has it, idle runs in their loops and the command has not ended).
    if (count == 0 && !MouseButtonHeld() && m_pMainWnd && m_pMainWnd->IsWindowEnabled())
        TellResultsOfEarlierGround();
    // The framework's return value decides whether further idle passes follow, so it is handed on
    // unchanged.
    return CWinApp::OnIdle(count);
}

void CTerravaApp::OnAppAbout()
{
    CAboutDlg about;
    about.DoModal();
}

void CTerravaApp::OnHelp()
{
    char program[MAX_PATH];
    GetModuleFileName(nullptr, program, sizeof(program));
    const CString help = HelpFilePath(g_ProgramFolder, program);
    if (PathFileExists(help)) {
        ShellExecute(nullptr, "open", help, nullptr, nullptr, SW_SHOWNORMAL);
    } else {
        AfxMessageBox(help + "  is not exist.", MB_OK);
    }
}
