// The numeric-map commands: the import with its questions and the writer.

#include "xml/NumericMap.h"

#include "app/DocumentFiles.h"
#include "app/Geodesy.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "contour/ContourState.h"
#include "platform/afx/Afx.h"
#include "platform/base/CString.h"
#include "platform/fs/FileStream.h"
#include "platform/fs/Path.h"
#include "platform/res/Resources.h"
#include "ui/Progress.h"
#include "ui/Set19.h"
#include "xml/MapStore.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr UINT IDS_PUBLIC_COORDINATES = 5511;   // "公共座標系に変換しますか？"
constexpr UINT IDS_NO_MEMORY = 5387;            // "メモリ不足で読み込めません"
constexpr UINT IDS_READING = 5632;              // "数値地図データ読込中"
constexpr UINT IDS_MESH_FILE = 5463;            // "釜房.MEM"
constexpr int32_t PROGRESS_KIND_RECORDS = 7;
// The datum field of the header is compared with this: 2000 and above counts as the world datum.
// The writer's own header carries 2000, so a map it wrote is taken as world when imported again.
constexpr int32_t WORLD_DATUM_FROM = 2000;
constexpr double SIMPLE_CONTOUR_INTERVAL = 20, SIMPLE_CONTOUR_INDEX = 100;

// The zone, source datum and conversion chosen for public coordinates; false when cancelled.
bool ChooseZone(const stNumericMap& map, int32_t* zone, int32_t* sourceDatum, bool* convert)
{
    const bool world = map.datum >= WORLD_DATUM_FROM;
    CSet_19 dialog(AfxGetMainWnd());
    // The guess starts from the sheet's south-west corner; the zone the dialog holds on OK is the
    // one that counts.
    GuessPlaneZone(map.southLat, map.westLon, &dialog.m_Zone);
    dialog.m_SourceDatum = world ? 1 : 0;
    dialog.m_Convert = world ? -1 : 1;   // shown, checked for the Tokyo datum
    if (dialog.DoModal() != IDOK) return false;
    // PlaceZoneGrid indexes g_ZoneOrigins with the zone unchecked, so one outside the range ends
    // the import like a cancel, without a message.
    if (dialog.m_Zone < 1 || dialog.m_Zone > PLANE_ZONE_COUNT) return false;
    *zone = dialog.m_Zone;
    *sourceDatum = dialog.m_SourceDatum == 1 ? 1 : 0;
    *convert = dialog.m_Convert == 1;
    return true;
}

void Report(const std::string& text, UINT icon) { AfxMessageBox(text.c_str(), MB_OK | icon); }

} // namespace

// Everything that can fail or be cancelled runs before StoreNumericMapGrid, which overwrites the
// points, lines and outline in place and has no way back. Keep new checks ahead of it.
bool ImportNumericMap(const char* path)
{
    stNumericMap map;
    const std::string error = ReadNumericMapFile(path, &map);
    if (!error.empty()) {
        Report(error, MB_ICONERROR);
        return false;
    }
    const int32_t R = map.rows, C = map.columns;
    stGridPlace place;
    // 0 stands for a local grid and later keeps g_PlaneZone as it was.
    int32_t zone = 0;
    if (AfxMessageBox(LoadStringOrEmpty(IDS_PUBLIC_COORDINATES), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        int32_t sourceDatum = 0;
        bool convert = false;
        if (!ChooseZone(map, &zone, &sourceDatum, &convert)) return false;
        PlaceZoneGrid(map, zone, sourceDatum, convert, &place);
    } else {
        // The spacing comes from the first letter of the file's extension: M gives 50 m, S 250 m,
        // any other 1000 m.
        PlaceLocalGrid(map, NumericMapCellSize(path), &place);
    }

    // Room for the points and the lines first: a failure leaves the data as they were.
    switch (MakeRoomForNumericMap(R, C)) {
    case NumericMapRoom::Made: break;
    case NumericMapRoom::NoPointMemory: Report(LoadStringOrEmpty(IDS_NO_MEMORY), MB_ICONERROR); return false;
    // The point array may have grown by now, but its capacity was updated with it and no record
    // was touched. A grid of 165 x 136 needs room for 22540 points and 66721 lines.
    case NumericMapRoom::NoLineMemory: Report("三角網用のメモリを確保できませんでした。", MB_ICONERROR); return false;
    }
    {
        CProgressWindow progress(PROGRESS_KIND_RECORDS, LoadStringOrEmpty(IDS_READING), nullptr);
        g_ProgressRecordCount = R;
        g_ProgressRecordNo = R;
        StoreNumericMapGrid(map, place);
    }
    if (zone != 0) g_PlaneZone = zone;
    g_TriValid = -1;
    // The grid replaced the points, the outline and the TIN held.
    MarkModified(DATA_PART_POINTS | DATA_PART_OUTLINE | DATA_PART_TIN);
    ForgetContoursOfOldGround();
    g_RedrawFlags = -1;
    g_SimpleContourInterval = SIMPLE_CONTOUR_INTERVAL;
    g_SimpleContourIndex = SIMPLE_CONTOUR_INDEX;
    if (map.zeroNodes > 0) {
        // One row the header does not flag adds all its columns to zeroNodes. Its end nodes lie on
        // the edge, so StoreNumericMapGrid empties g_BndList; gaps inside the grid alone keep the
        // outline.
        const std::string text =
            StringPrintf("データのない %lld 点は無効点として三角網から外しました。", static_cast<long long>(map.zeroNodes)) +
            (g_BndList[0] == 0 ? "外周にデータのない点があるため、外周は作りませんでした。" : "");
        Report(NumericMapMessage(path, text.c_str()), MB_ICONINFORMATION);
    }
    return true;
}

void WriteNumericMapMesh()
{
    if (g_DataModified == 0) return;
    // The height check and the writer read points 1 to NODES without looking at g_RndCount, so the
    // count is tested first. Rows follow the point numbers: with 136 columns, point 137 starts row
    // 2.
    constexpr int32_t NODES = MESH_COLUMNS * MESH_ROWS;
    // The grid holds exactly its nodes: points past them would be left out of the file.
    if (g_RndCount != NODES) {
        Report(StringPrintf("数値地図の書き出しには %d 点 (%d 列 x %d 行) ちょうどが必要です (現在 %d 点)。", NODES,
                            MESH_COLUMNS, MESH_ROWS, g_RndCount),
               MB_ICONEXCLAMATION);
        return;
    }
    // Gives the number of the first point that does not fit, 0 when all do. A height of -999.9 is
    // refused because it would be written as -9999, the no-data mark, and 9999.96 because it
    // rounds to 100000.
    if (const int32_t wide = FirstNumericMapHeightOutside()) {
        const stRndPoint& p = g_RndPoints[wide];
        // The name may fill its field without a terminator, hence strnlen.
        Report(StringPrintf("数値地図を書き出しませんでした。\n点 %d（%s）の標高 %.3f m は数値地図の5桁（0.1 m 単位、"
                            "-999.8 m から 9999.9 m まで）に収まりません。",
                            wide, std::string(p.name, strnlen(p.name, RND_NAME_BYTES)).c_str(), p.Z),
               MB_ICONEXCLAMATION);
        return;
    }
    char drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {};
    _splitpath(g_DataFilePath, drive, dir, nullptr, nullptr);
    const std::string path = std::string(drive) + dir + LoadStringOrEmpty(IDS_MESH_FILE);
    // Opened only to see whether it exists, and closed before the question so that no handle is
    // held during the write.
    if (FILE* existing = kfopen(path.c_str(), "rb")) {
        std::fclose(existing);
        const std::string question = NumericMapMessage(path.c_str(), "は既にあります。上書きしますか？");
        if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    }
    if (!WriteNumericMapMeshFile(path)) Report(NumericMapMessage(path.c_str(), "を書き込めませんでした。"), MB_ICONERROR);
}
