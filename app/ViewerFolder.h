#pragma once
// The folder handed to colleagues who have only the viewer: the viewer program
// and its manual, a snapshot of points, TIN and outline, the display settings,
// optionally the main background image with its placement, the alignment set,
// the text flags with their linked files and the contours, and an "autorun.inf" naming
// the viewer and the snapshot.

#include <functional>
#include <string>
#include <vector>

constexpr char VIEWER_FOLDER_NAME[] = "Vistola配布用データ";
constexpr char VIEWER_PROGRAM[] = "vistola";
constexpr char VIEWER_MANUAL[] = "vistola.pdf";
constexpr char VIEWER_UNNAMED[] = "No_Name";

struct stViewerFolderParts {
    bool image = false;          // the main background image with its placement files
    bool alignment = false;      // the alignment set as "<name>.alg" with its companions
    bool textFlags = false;      // "<name>.tfg" and the files linked to the flags, from beside the data
    bool drawing = false;        // the vector store (background drawing) as "<name>.dxf"
    bool contours = false;       // the contour work files as ".CT1", ".CT2"
};

struct stViewerFolderResult {
    bool created = false;               // false: the folder could not be made, nothing written
    std::string folder;                 // with its trailing separator
    std::vector<std::string> failed;    // files that could not be copied or written
};

// The first of "<work>Vistola配布用データ", "<work>Vistola配布用データ(2)", ... that does not exist.
std::string NextViewerFolder(const std::string& workFolder);
// The snapshot's base name: that of dataPath, else that of documentPath, else "No_Name".
std::string ViewerSnapshotName(const char* dataPath, const char* documentPath = nullptr);
// A text flag's link that may be copied into the folder: a bare file name with
// a base name and an extension, no folder part ("../x.pdf", "/tmp/x.pdf" and
// "sub\x.pdf" are not), so that only files beside the data travel.
bool IsBareLinkName(const char* link);
// The document whose data the folder takes: its path (null without one),
// what saves the alignment set to a path ending in ".alg" (empty without a
// document: the alignment is then listed as not written) and what writes the
// display file of the main view to a path ending in ".cdf" (empty: listed as
// not written).
struct stViewerFolderDocument {
    const char* path = nullptr;
    std::function<bool(const char* algPath)> saveAlignment;
    std::function<bool(const char* cdfPath)> writeDisplayFile;
};
// Writes the folder in the work folder (g_WorkFolder) from the data of document.
// The main document's folder and its report: app/ViewerFolderCommand.h.
stViewerFolderResult WriteViewerFolderOf(const stViewerFolderParts& parts, const stViewerFolderDocument& document);
