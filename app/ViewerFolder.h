#pragma once
// The folder handed to colleagues who have only the viewer: the viewer program
// and its manual, a snapshot of points, TIN and outline, the display settings,
// optionally the main background image with its placement and the contours,
// and an "autorun.inf" naming the viewer and the snapshot.

#include <string>
#include <vector>

constexpr char VIEWER_FOLDER_NAME[] = "Vistola配布用データ";
constexpr char VIEWER_PROGRAM[] = "vistola";
constexpr char VIEWER_MANUAL[] = "vistola.pdf";
constexpr char VIEWER_UNNAMED[] = "No_Name";

struct stViewerFolderParts {
    bool image = false;      // the main background image with its placement files
    bool contours = false;   // the contour work files as ".CT1", ".CT2"
};

struct stViewerFolderResult {
    bool created = false;               // false: the folder could not be made, nothing written
    std::string folder;                 // with its trailing separator
    std::vector<std::string> failed;    // files that could not be copied or written
};

// The first of "<work>Vistola配布用データ", "<work>Vistola配布用データ(2)", ... that does not exist.
std::string NextViewerFolder(const std::string& workFolder);
// The snapshot's base name: that of dataPath, or "No_Name".
std::string ViewerSnapshotName(const char* dataPath);
// Writes the folder in the work folder (g_WorkFolder).
stViewerFolderResult WriteViewerFolder(const stViewerFolderParts& parts);
// The command: writes the folder with the image when its file exists and the
// contours when there are any, reports it (failures listed) and on Yes opens it.
void RunViewerFolderCommand();
