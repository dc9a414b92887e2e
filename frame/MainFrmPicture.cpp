// The frame's picture command (ファイル > ビットマップで保存): the view drawn
// off screen at the size the user chooses and written as BMP or JPEG, as its
// name says, with its ground placement; into a viewer-data folder the viewer
// snapshot instead.

#include "frame/MainFrm.h"

#include "app/DataSetGuard.h"
#include "app/DocumentFiles.h"
#include "app/Report.h"
#include "app/StartValues.h"
#include "app/TerravaView.h"
#include "background/BackImage.h"
#include "background/ImageCommands.h"
#include "background/ImageFiles.h"
#include "background/Placement.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/fs/SaveSet.h"
#include "platform/res/Resources.h"
#include "render/RenderTarget.h"
#include "render/Scene.h"
#include "render/ViewProjection.h"
#include "tools/TextFlags.h"
#include "tools/WaterRunMode.h"
#include "app/ViewRequests.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

constexpr UINT IDS_PICTURE_FILTER = 5219;
constexpr UINT IDS_PICTURE_TITLE = 5433;
constexpr const char* kViewerDataFolder = "VISTOLA_DATA1";

// What the picture dialog remembers between uses.
DWORD s_PictureFilterIndex = 1;
int32_t s_PictureQuality = 80;

// ext includes the point: ".jpg", ".JPEG", ".jpe"; ".bmp" for the other.
bool ExtensionIs(const char* ext, std::initializer_list<const char*> names)
{
    std::string lower(ext);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : names)
        if (lower == name) return true;
    return false;
}

// The file the picture goes to and its format: the one its extension names
// where the program writes it, otherwise the chosen type's (BMP for all files)
// with that type's extension added, so that no name says another format.
struct stPictureFile {
    std::string path;
    bool jpeg = false;
    bool extended = false;   // the extension was added to the chosen name
};

stPictureFile PictureFileOf(const char* chosen, DWORD filterIndex)
{
    char ext[_MAX_EXT];
    _splitpath(chosen, nullptr, nullptr, nullptr, ext);
    stPictureFile file;
    file.path = chosen;
    if (ExtensionIs(ext, {".jpg", ".jpeg", ".jpe"})) {
        file.jpeg = true;
    } else if (!ExtensionIs(ext, {".bmp"})) {
        file.jpeg = filterIndex == CBmpSetFileDialog::JPEG_TYPE;
        file.path += file.jpeg ? ".jpg" : ".bmp";
        file.extended = true;
    }
    return file;
}

void ReportNotWritten(const char* path)
{
    CString text;
    text.Format("%s\nに書き込めませんでした。", path);
    AfxMessageBox(text, MB_ICONWARNING);
}

// The viewer snapshot beside the chosen name: "data1.VEW" in its folder, with
// "data1.TFG" when there are text flags (without, an older one goes), written
// whole or not at all.
void WriteViewerData(const char* chosen)
{
    // Built whole: a name no path can hold is refused by name, never cut to another.
    const std::string folder = std::string(chosen, PathNameOffset(chosen));
    std::string path = folder + "data1.VEW";
    // A snapshot another program has open, or the one held read-only, is not written over unasked.
    if (!MayWriteOverDataSet(path.c_str())) return;
    CSaveSet set;
    const char* temp = set.Add(path.c_str());
    FILE* fp = temp ? kfopen(temp, "wb") : nullptr;
    // The snapshot writer closes the stream itself and names the file when it fails.
    if (!fp) {
        ReportNotWritten(path.c_str());
        return;
    }
    if (WriteVewFile(fp, path.c_str()) != 0) return;
    // The text flags travel with the snapshot when there are any; a flag file
    // left from an earlier snapshot would be read with this one, so it goes.
    path = folder + "data1.TFG";
    if (g_TextFlagCount > 0) {
        const char* flags = set.Add(path.c_str());
        FILE* tf = flags ? kfopen(flags, "wt") : nullptr;
        if (!tf || WriteTextFlagFile(tf) != 0) {
            ReportNotWritten(path.c_str());
            return;
        }
    } else if (!set.Remove(path.c_str())) {
        ReportNotWritten(path.c_str());
        return;
    }
    // Not put in place: the files there stay as they were, and the one at fault is named.
    const bool written = set.Commit();
    EndDataSetWrite((folder + "data1.VEW").c_str(), written);
    if (!written) ReportSaveFailureText(*set.FailedTarget() ? set.FailedTarget() : path.c_str(), set.FailedError());
}

// A 3D picture has no ground placement: any older placement of the name goes.
void DeletePlacementFiles(const std::string& base)
{
    for (const char* ext : {".MPI", ".bpw", ".tfw", ".jgw"}) DeleteFile((base + ext).c_str());
}

// The ground corners of the plan picture of width x height pixels, with the
// world file of its format.
void WritePlanPlacement(const std::string& base, bool jpeg, int32_t width, int32_t height)
{
    stViewProj& vp = g_ViewProj;
    SetupViewProjection(&vp, VIEW_MODE_SCREEN);
    // Screen x = planMul[1] * Y + planAdd[1]; screen y = planMul[0] * X + planAdd[0].
    const auto ground = [&vp](double px, double py, double* corner) {
        corner[0] = (py - vp.planAdd[0]) / vp.planMul[0];   // northing
        corner[1] = (px - vp.planAdd[1]) / vp.planMul[1];   // easting
    };
    // The projection rounds to the nearest pixel, so pixel i holds the screen
    // positions i - 0.5 to i + 0.5: the picture's outer edges lie half a pixel
    // outside the first and last pixel positions.
    const double leftTop = -0.5, right = width - 0.5, bottom = height - 0.5;
    stBackImage corners{};
    ground(leftTop, leftTop, corners.cornerNW);
    ground(right, leftTop, corners.cornerNE);
    ground(leftTop, bottom, corners.cornerSW);
    ground(right, bottom, corners.cornerSE);
    // The picture stands without them; the file not written is named.
    std::string failed;
    if (!WriteImagePlacementFiles((base + ".MPI").c_str(), &corners, jpeg ? "jgw" : "bpw", width, height, &failed))
        ReportNotWritten(failed.c_str());
}

} // namespace

void CMainFrame::OnSavePicture()
{
    CBmpSetFileDialog dialog(this);
    CString filter(LoadStringOrEmpty(IDS_PICTURE_FILTER));
    CString title(LoadStringOrEmpty(IDS_PICTURE_TITLE));
    if (filter.GetLength() > 511) filter = filter.Left(511);
    if (title.GetLength() > 511) title = title.Left(511);
    dialog.SetFilter(filter);
    dialog.m_ofn.lpstrTitle = title;
    dialog.m_ofn.nFilterIndex = s_PictureFilterIndex;
    dialog.m_MaxWidth = CBmpSetFileDialog::SIZE_LIMIT;
    dialog.m_MaxHeight = CBmpSetFileDialog::SIZE_LIMIT;
    dialog.m_NormalWidth = g_ViewWidth;
    dialog.m_NormalHeight = g_ViewHeight;
    dialog.m_Quality = s_PictureQuality;
    if (dialog.DoModal() != IDOK) return;

    const CString chosen = dialog.GetPathName();
    s_PictureQuality = dialog.m_Quality;
    s_PictureFilterIndex = dialog.m_ofn.nFilterIndex;
    if (chosen.Find(kViewerDataFolder) >= 0) {
        WriteViewerData(chosen);
        return;
    }

    const stPictureFile file = PictureFileOf(chosen, s_PictureFilterIndex);
    // The dialog asked about the chosen name only: a file of the name with the
    // extension added stays unless the user says otherwise.
    if (file.extended && PathFileExists(file.path.c_str())) {
        const std::string question = file.path + "\nは既にあります。上書きしますか？";
        if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    const std::string base = PathWithoutExtension(file.path.c_str());
    // The placement (written, or removed for a 3D picture) belongs to a point set
    // of the same name: nothing is written when that set may not be written over.
    if (!MayWritePointSetFile((base + ".MPI").c_str())) return;
    const int32_t width = std::max(dialog.m_NormalWidth, 1);
    const int32_t height = std::max(dialog.m_NormalHeight, 1);

    AfxGetApp()->BeginWaitCursor();
    const double keptScale = g_ViewScale;
    g_ViewScale = std::max(width, height) * g_ViewScale / std::max({g_ViewWidth, g_ViewHeight, 1});
    g_RedrawFlags = -1;
    g_ViewWidth = width;
    // The picture is as high as chosen: the view's own target carries one spare row, this one none.
    g_ViewHeight = height;

    bool written = false;
    CreateRenderTarget(width, height, &g_RenderTarget, &g_ViewProj);
    if (DrawScene(nullptr, nullptr)) {
        if (g_RenderTarget.allocFailed) {
            AfxMessageBox("Memory Error!!", MB_OK);
        } else {
            DrawWaterRunPaths();   // flow paths of the water-run tool belong to the picture
            written = (file.jpeg ? SaveFrameJpeg(file.path.c_str(), s_PictureQuality) : SaveFrameBmp(file.path.c_str())) != 0;
        }
    }
    if (written) {
        if (g_View3D)
            DeletePlacementFiles(base);
        else
            WritePlanPlacement(base, file.jpeg, width, height);
    }

    g_ViewScale = keptScale;
    CRect client;
    GetClientRect(&client);
    if (g_MainView && IsWindow(g_MainView->m_hWnd)) g_MainView->GetClientRect(&client);
    CreateClientRenderTarget(client.Width(), client.Height(), &g_RenderTarget, &g_ViewProj);
    g_ViewWidth = client.Width();
    g_ViewHeight = client.Height();
    g_RedrawFlags = -1;
    if (g_MainView) RedrawMainViewFull();
    AfxGetApp()->EndWaitCursor();
}

void CMainFrame::OnUpdateSavePicture(CCmdUI* ui)
{
    ui->Enable(g_RndValid != 0);
}
