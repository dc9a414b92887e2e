// Reading a chosen image file, the data set's image companion and saving the
// main image: the order of the calls and the messages around the readers and
// writers.

#include "ImageCommands.h"

#include "BackImage.h"
#include "ImageFiles.h"
#include "MapTiles.h"
#include "MonoMerge.h"
#include "PdfImage.h"
#include "Placement.h"
#include "app/DocumentFiles.h"
#include "app/FileHelpers.h"
#include "app/StartValues.h"
#include "app/TerravaDoc.h"
#include "render/DataExtents.h"
#include "render/RenderTarget.h"
#include "platform/afx/Afx.h"
#include "platform/fs/Fs.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/res/Resources.h"
#include "platform/text/Mbcs.h"
#include "ui/FileDialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr UINT IDS_SAVE_FILTER = 5273;     // "画像ファイル (*.TIF, *.BMP)|…"
constexpr UINT IDS_SAVE_TITLE = 5721;      // "背景画像の保存"
constexpr UINT IDS_NOT_READ = 5434;        // "画像ファイルを読み込めません"
constexpr UINT IDS_MERGE_QUESTION = 5388;  // "モノクロ画像を合成しますか"
constexpr UINT IDS_MERGE_REDUCED = 5431;   // "画像サイズが65000を超えています\n縮小して保存します"
constexpr UINT IDS_MERGE_FAILED = 5432;    // "画像の合成に失敗しました"
constexpr UINT IDS_PDF_NO_IMAGE = 5841;    // "このPDFファイルには表示可能な画像データがありません。"
constexpr const char* PDF_TEMP_NAME = "gtemppic.tif";
// PlaceMainImageByDefault uses this as a half extent on either side of the data centre, so a data
// size of 1000 gives a longer side of 900.
constexpr double DEFAULT_SPAN = 0.45;     // half the share of the data size the longer side spans
constexpr const char* NOT_AN_IMAGE_NAME =
    "BMP または TIFF の名前（.BMP / .TIF）を指定してください。画像は保存していません。";
constexpr const char* NOT_READ_BESIDE = "読み込めませんでした。";

// The file is probed by opening it, so one that exists but cannot be opened counts as absent to
// LoadBackgroundImage.
bool OpensForReading(const std::string& path)
{
    FILE* fp = kfopen(path.c_str(), "rb");
    if (!fp) return false;
    std::fclose(fp);
    return true;
}

enum class Reader { None, Bmp, Tiff, Png, Jpeg, Pdf };

// The choice rests on the extension alone and the contents are not looked at. A path without an
// extension matches no row and gives None.
Reader ReaderFor(const char* path)
{
    char ext[_MAX_EXT];
    _splitpath(path, nullptr, nullptr, nullptr, ext);
    struct Row { const char* ext; Reader reader; };
    static const Row ROWS[] = {{".BMP", Reader::Bmp}, {".TIF", Reader::Tiff}, {".TIFF", Reader::Tiff},
                               {".PNG", Reader::Png}, {".JPG", Reader::Jpeg}, {".JPEG", Reader::Jpeg},
                               {".PDF", Reader::Pdf}};
    for (const Row& r : ROWS)
        if (MbcsCompareNoCase(ext, r.ext) == 0) return r.reader;
    return Reader::None;
}

// Folds the differing result codes of the readers into one bool. Pdf and None fall to the default
// and give false, so a PDF has to go through ReadPdf. The sizes handed back are dropped, because a
// successful read has already put them in g_MainImage.
bool ReadWith(Reader reader, const char* path)
{
    int32_t w = 0, h = 0, one = 0;
    switch (reader) {
    case Reader::Bmp: return ReadBackgroundBmp(path) == 1;
    case Reader::Tiff: return ReadBackgroundTiff(path) == 1;
    case Reader::Png: {
        const int r = ReadBackgroundPng(path, &w, &h, &one);
        return r == PNG_READ_COLOR || r == PNG_READ_INDEXED;
    }
    case Reader::Jpeg: return ReadBackgroundJpeg(path, &w, &h) == JPEG_READ;
    default: return false;
    }
}

// "画像ファイルを読み込めません" with the path and the reader's reason.
void ReportNotRead(const char* path)
{
    CString text = LoadStringOrEmpty(IDS_NOT_READ);
    text += "\n";
    text += path;
    if (*LastImageFileProblem()) {
        text += "\n";
        text += LastImageFileProblem();
    }
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// Extracts an image from the PDF into a temporary file and reads that file with the reader that
// fits what the extraction wrote. It shows its own message on each failure, so a caller must not
// report a second time.
bool ReadPdf(const char* path)
{
    char temp[_MAX_PATH];
    const DWORD length = GetTempPath(sizeof(temp), temp);
    // GetTempPath gives 0 on failure and the length it needs when the buffer is too small; neither
    // leaves a usable folder in temp.
    if (length == 0 || length >= sizeof(temp)) {
        AfxMessageBox("一時ファイルが作成できませんでした。", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const std::string tempPath = JoinFolderPath(temp, PDF_TEMP_NAME).GetString();
    // From here on temp holds the full name of the temporary file instead of the folder.
    std::snprintf(temp, sizeof(temp), "%s", tempPath.c_str());
    FILE* pdf = kfopen(path, "rb");
    const int result = pdf ? ExtractPdfImage(temp, pdf) : PDF_NO_IMAGE;
    if (result == PDF_NO_IMAGE) {
        AfxMessageBox(IDS_PDF_NO_IMAGE, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    const Reader reader = result == PDF_WROTE_TIFF ? Reader::Tiff : result == PDF_WROTE_JPEG ? Reader::Jpeg : Reader::Bmp;
    const bool read = ReadWith(reader, temp);
    // The pixels are in memory by now, so the file goes whether or not the read worked. The report
    // below names the PDF, since that is the file the user chose.
    DeleteFile(temp);
    if (!read) ReportNotRead(path);
    return read;
}

} // namespace

bool HasImageReaderFor(const char* path)
{
    return ReaderFor(path) != Reader::None;
}

int ReadImageFileByExtension(const char* path)
{
    const Reader reader = ReaderFor(path);
    if (reader == Reader::None) return 0;
    const bool read = reader == Reader::Pdf ? ReadPdf(path) : ReadWith(reader, path);
    if (!read) {
        // ReadPdf has already told the user what went wrong; reporting here as well would show two
        // boxes for one failure.
        if (reader != Reader::Pdf) ReportNotRead(path);
        return -1;
    }
    return 1;
}

int ReadChosenBackgroundImage(const char* path)
{
    // Tested before the state is reset, so a name without a reader leaves the present image and
    // its display switches as they are.
    if (!HasImageReaderFor(path)) return 0;
    g_MainImage.placeState = BACK_IMAGE_UNPLACED;
    g_ShowBackImage = 0;
    g_MainImage.is1Bit = 0;
    g_MainImage.is8Bit = 0;
    g_MainImageMode = 0;
    const int read = ReadImageFileByExtension(path);
    if (read != 1) return read;
    // The path is taken only after a successful read. For a PDF it is the path of the PDF and not
    // that of the temporary file.
    std::snprintf(g_MainImagePath, sizeof(g_MainImagePath), "%s", path);
    return 1;
}

void PlaceMainImageByDefault()
{
    stBackImage& r = g_MainImage;
    // A is half the width and B half the height on the ground. For 200 x 100 pixels and a data
    // size of 1000 the ratio is 2, so A = 450 and B = 225, which gives 900 by 450. A height of 0
    // is taken as 1 to avoid dividing by it.
    const double ratio = static_cast<double>(r.width) / std::max(r.height, 1);
    const double A = g_DataSize * DEFAULT_SPAN * std::min(ratio, 1.0);
    const double B = g_DataSize * DEFAULT_SPAN * std::min(1.0 / ratio, 1.0);
    const double cx = g_DataCenterX, cy = g_DataCenterY;   // northing, easting
    r.mapKind = 0;
    // Corners are stored easting first and then northing, while cx is the northing and cy the
    // easting; hence cy goes with A and cx with B.
    r.cornerNW[0] = cy - A; r.cornerNW[1] = cx + B;
    r.cornerNE[0] = cy + A; r.cornerNE[1] = cx + B;
    r.cornerSW[0] = cy - A; r.cornerSW[1] = cx - B;
    r.cornerSE[0] = cy + A; r.cornerSE[1] = cx - B;
    r.sideTop = r.sideBottom = 2 * A;
    r.sideLeft = r.sideRight = 2 * B;
}

void LoadBackgroundImage(const char* dataPath)
{
    FreeBackgroundImages();
    if (g_MainImageBits) GlobalFree(g_MainImageBits);
    g_MainImageBits = nullptr;
    // The whole record goes back to zero, including source, which SaveMainBackgroundImage takes as
    // "no image" when it is 0.
    g_MainImage = stBackImage{};
    g_MainImagePath[0] = '\0';
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME];
    _splitpath(dataPath, drive, dir, fname, nullptr);
    char base[_MAX_PATH];
    _makepath(base, drive, dir, fname, nullptr);
    const std::string mpi = std::string(base) + ".MPI";
    // An image of the same name is not enough: without a .MPI file or a world file image the data
    // set has no companion. For site.dat the files looked for are site.MPI and then site.TIF,
    // site.BMP, site.PNG and site.JPG.
    if (!OpensForReading(mpi) && !HasWorldFileImage(dataPath)) return;
    // The first name that opens decides. If that image cannot be read, the loop ends with a
    // message and the later extensions are not tried.
    for (const char* ext : {".TIF", ".BMP", ".PNG", ".JPG"}) {
        const std::string image = std::string(base) + ext;
        if (!OpensForReading(image)) continue;
        if (!ReadWith(ReaderFor(image.c_str()), image.c_str())) {
            const std::string text = std::string(NOT_READ_BESIDE) + "\n(" + image + ")";
            AfxMessageBox(text.c_str(), MB_OK | MB_ICONERROR);
            return;
        }
        std::snprintf(g_MainImagePath, sizeof(g_MainImagePath), "%s", image.c_str());
        g_ShowBackImage = 1;
        // Must follow the read, because the readers set placeState to unplaced and would wipe out
        // a placement loaded earlier.
        ReadImagePlacementFiles(1);
        return;
    }
}

void SaveMainBackgroundImage(const char* ext)
{
    if (!g_MainImageBits || g_MainImage.source == 0) return;
    if (TileLibraryLoaded() && g_MainImage.source >= TILE_SOURCE_BASE) g_TileCalls.info();
    char name[_MAX_PATH];
    std::snprintf(name, sizeof(name), "%s%s", g_DataName, ext);
    // Slot 0 now shares the main image's record and handle, so the main image is in the store
    // before the slots are counted. CommitImage looks for this sharing before it frees a block.
    g_BackImages[0] = g_MainImage;
    g_BackImageBits[0] = g_MainImageBits;
    const bool merge = CountMergeableSlots() >= 2 && AfxMessageBox(IDS_MERGE_QUESTION, MB_YESNO | MB_ICONQUESTION) == IDYES;
    CKEZFileDialog dlg(FALSE, ext, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LoadStringOrEmpty(IDS_SAVE_FILTER));
    dlg.m_ofn.lpstrInitialDir = g_WorkFolder;
    const CString title = LoadStringOrEmpty(IDS_SAVE_TITLE);
    // The dialog structure keeps only the pointer, so title has to live until DoModal returns.
    dlg.m_ofn.lpstrTitle = title;
    if (dlg.DoModal() != IDOK) return;
    const CString path = dlg.GetPathName();
    if (!merge) {
        WriteMainImageTo(path);
        return;
    }
    // WriteMainImageTo works on the globals, so the merged picture stands in for the main image
    // while it is written. The record is put back on both the failed and the finished path.
    const stBackImage keptRecord = g_MainImage;
    const HGLOBAL keptBits = g_MainImageBits;
    stMonoImageOut out;
    const HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    const HGLOBAL merged = MergeBackgroundImages(&out);
    SetCursor(old);
    if (!merged) {
        g_MainImage = keptRecord;
        AfxMessageBox(IDS_MERGE_FAILED, MB_OK | MB_ICONERROR);
        return;
    }
    if (out.reduced || out.width >= MONO_MERGE_MAX_SIDE || out.height >= MONO_MERGE_MAX_SIDE)
        AfxMessageBox(IDS_MERGE_REDUCED, MB_OK | MB_ICONINFORMATION);
    g_MainImageBits = merged;
    WriteMainImageTo(path);
    // The merged block belongs to this function and is freed once written; the kept handle then
    // takes its place in g_MainImageBits.
    GlobalFree(merged);
    g_MainImage = keptRecord;
    g_MainImageBits = keptBits;
}

int WriteMainImageTo(const char* path)
{
    const std::string p = path;
    const bool tiff = p.find(".TIF") != std::string::npos || p.find(".tif") != std::string::npos;
    const bool bmp = p.find(".BMP") != std::string::npos || p.find(".bmp") != std::string::npos;
    if (!tiff && !bmp) {
        AfxMessageBox((std::string(NOT_AN_IMAGE_NAME) + "\n" + p).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    // Comes after the name check, so an unsuitable name is reported even when there is no image.
    if (!g_MainImageBits) return 0;
    int written = 0;
    if (tiff) {
        const auto* rows = static_cast<const uint8_t*>(GlobalLock(g_MainImageBits));
        if (!rows) return 0;
        const stBackImage& r = g_MainImage;
        written = WriteTiffImage(p.c_str(), rows, r.width, r.height, r.stride, r.is1Bit ? 1 : r.is8Bit ? 8 : 32,
                                 g_MainImagePalette);
        GlobalUnlock(g_MainImageBits);
        // Only 0 needs a message here: -1 means the size check in WriteTiffImage has already told
        // the user.
        if (!written) AfxMessageBox(CString("Failed in WriteFile!\n") + p.c_str(), MB_OK | MB_ICONERROR);
    } else {
        written = SaveBackgroundBmp(p.c_str());
    }
    if (written != 1) return 0;   // -1: too large a TIFF, told
    std::snprintf(g_MainImagePath, sizeof(g_MainImagePath), "%s", p.c_str());
    WriteImagePlacementFiles(nullptr, nullptr, nullptr);
    return 1;
}

// ---- The view's picture ----------------------------------------------------------------------

namespace {

// Borrows the pixels of the render target without copying them, so the result is good only while
// that target stays as it is.
stFramePixels ViewPicture()
{
    const stRenderTarget& t = g_RenderTarget;
    return {t.pixels, t.width, t.height, t.stride};
}

} // namespace

int SaveFrameBmp(const char* path)
{
    return SaveFramePixelsBmp(path, ViewPicture());
}

int SaveFrameJpeg(const char* path, int quality)
{
    return SaveFramePixelsJpeg(path, ViewPicture(), quality);
}
