#pragma once
// Point import: the options every reader gets, the readers of point text and
// CL3 files, the routines they share (line fields, colour names, intensity
// classes) and the worker that runs one reader per chosen file.
//
// Every reader appends to g_RndPoints after g_RndCount, writes the end mark
// after each point, sets g_DataModified to -1 and returns IMPORT_DONE,
// IMPORT_NO_MEMORY (the points read so far stay) or IMPORT_UNUSABLE. What it
// could not take is told in its stImportFileReport, which the worker reports.

#include "exchange/PointLines.h"
#include "platform/base/CString.h"
#include "platform/base/Win32Types.h"

#include <cstdint>
#include <string>
#include <vector>

class CWnd;
struct LandXmlImportItem;

struct stRndPoint;

// ---- Options and results ---------------------------------------------------------

// Import kinds (the numbers the dialog and the options use).
constexpr int32_t IMPORT_KIND_RANDOM = 0;
constexpr int32_t IMPORT_KIND_SIMA = 1;
constexpr int32_t IMPORT_KIND_TEXT = 2;
constexpr int32_t IMPORT_KIND_CUSTOM = 7;
constexpr int32_t IMPORT_KIND_LANDXML = 15;
constexpr int32_t IMPORT_KIND_NMEA = 16;
constexpr int32_t IMPORT_KIND_CL3 = 17;
constexpr int32_t IMPORT_KIND_LAS = 18;
constexpr int32_t IMPORT_KIND_RIEGL = 19;
// The viewer's own readers: DXF entities as points, RIEGL ".3dd", SkyMaster
// latitude/longitude text.
constexpr int32_t IMPORT_KIND_VIEWER_DXF = 10;
constexpr int32_t IMPORT_KIND_VIEWER_3DD = 11;
constexpr int32_t IMPORT_KIND_VIEWER_LATLON = 12;

struct stImportOptions {
    int32_t reserved = 0;
    int32_t kind = IMPORT_KIND_TEXT;
    int32_t readZeroZ = 0;        // points whose Z is exactly 0 are read (one without Z too, kept out of the TIN)
    int32_t plotMode = 0;         // third file flag of each new point
    int32_t addError = 0;         // a small offset against coincident points
    int32_t errorDigits = 5;      // its decimal place, 1..5
    int32_t swapXY = 0;           // the first field is Y (delimited reader)
    int32_t roundToCm = 0;
    int32_t invertZ = 0;          // Z negated (layout reader)
    int32_t intensityLimit = 0;
    int32_t intensityAction = 0;  // IMPORT_INTENSITY_*
};
static_assert(sizeof(stImportOptions) == 44);

constexpr int32_t IMPORT_INTENSITY_KEEP = 0;
constexpr int32_t IMPORT_INTENSITY_DISCARD = 1;   // points at or below the limit are not taken
constexpr int32_t IMPORT_INTENSITY_INVALID = 2;   // they are taken with first file flag 1

constexpr int IMPORT_DONE = 0;
constexpr int IMPORT_NO_MEMORY = 1;
constexpr int IMPORT_UNUSABLE = 2;

// What a reader met in one file besides its points.
constexpr int IMPORT_NOTED_LINES = 5;   // line numbers kept for each reason
struct stImportFileReport {
    int64_t badLines = 0;         // lines (records) that could not be taken as points
    int64_t firstBadLine = 0;     // 1-based line of the first of them
    int64_t faultLines[LINE_FAULT_COUNT] = {};                     // lines by reason
    int64_t faultFirst[LINE_FAULT_COUNT][IMPORT_NOTED_LINES] = {};   // the first of them
    int64_t discarded = 0;        // points left out by the intensity limit
    bool openFailed = false;      // the file could not be opened or counted
    bool damaged = false;         // a binary file ended early or could not be read to its end
    bool noMemory = false;        // the point array could not grow: the rest of the file was not read
    bool pointText = false;       // a text reader (or the CL3 reader) read the file to its end: no point at all is told
    // Lines of a UTF-8 file with characters CP932 lacks (read with '?' in their
    // place), and the first of them.
    int64_t unheldLines = 0;
    int64_t firstUnheldLine = 0;
    // Names the point file could not hold as read, cut to its width or cleaned of
    // blanks, quotes and control characters: every such point with its line, the
    // first name as read and as kept.
    struct stChangedName {
        int64_t line;
        int32_t point;
    };
    std::vector<stChangedName> changedNames;
    std::string firstNameRead, firstNameKept;
    // Of those points, the ones whose name another point of the set holds too
    // (ImportNamesThatMeet fills it): how many, the first with its line and the
    // other point.
    int64_t namesMet = 0;
    int64_t firstMetLine = 0;
    int32_t firstMetOther = 0;
    std::string firstMetName;
    void NoteBad(int64_t line, eLineFault why = LINE_FAULT_NONE)
    {
        if (badLines++ == 0) firstBadLine = line;
        int64_t& n = faultLines[why];
        if (n < IMPORT_NOTED_LINES) faultFirst[why][n] = line;
        ++n;
    }
};

// Most points the array takes, and the capacity cap that leaves room for the end mark.
constexpr int32_t IMPORT_POINT_LIMIT = 2000000000;
constexpr int32_t IMPORT_CAPACITY_LIMIT = 2000000010;

// Slots of stRndPoint::work while an import runs.
constexpr int IMPORT_WORK_GREEN = 0;
constexpr int IMPORT_WORK_BLUE = 1;
constexpr int IMPORT_WORK_INTENSITY = 2;        // integer intensity
constexpr int IMPORT_WORK_INTENSITY_F = 3;      // float intensity (bits of a float)
constexpr int IMPORT_WORK_RED = 4;

// ---- Column layouts of custom text ---------------------------------------------------

struct stColumnItem {
    uint8_t enabled = 0;
    int32_t id = 0;
    CString letter;
    CString label;
};

// X, Y, Z, I, R, G, B enabled and the point name disabled.
std::vector<stColumnItem> DefaultColumnItems();
// The skip item "空白を追加" inserts.
stColumnItem SkipColumnItem();
// The decimal ids of the enabled items, run together ("1237456").
CString EnabledColumnIds(const std::vector<stColumnItem>& columns);

// ---- Shared routines ----------------------------------------------------------------

// Writes the colour digits of the colour-named points first..last from their
// work slots. *colourBits (the OR of every colour value read) is shifted until it
// is below 256, and the values with it, so 16-bit colours become 8-bit. Nothing
// when the bits are 0 or the range is not within 1..g_RndCount.
void WriteColourNames(int32_t* colourBits, int32_t first, int32_t last);

// The eighth name character of the colour-named points first..g_RndCount from
// their float intensity: " " to "~" over the range without the lowest and highest
// 5 %, "Z" when all are equal. Intensities that are not finite take no part in
// the range: NaN and -inf get " ", +inf "~". False (nothing done) for bad arguments.
bool AssignIntensityClasses(stRndPoint* points, int32_t first);

// Rounds X, Y and Z of points first..g_RndCount to centimetres, halves away from zero.
void RoundNewPointsToCm(int32_t first);

// ---- Readers ----------------------------------------------------------------------

// Comma, blank or tab separated text of the fixed layouts: X Y [Z] [name] or
// X Y Z I R G B (kind 2, and kind 7 when its layout is one of these).
int ImportDelimitedPoints(const char* path, const stImportOptions& options, const char* caption,
                          stImportFileReport* report);
// Text whose fields follow a column list (kind 7).
int ImportSeparatedPoints(const char* path, const stImportOptions& options,
                          const std::vector<stColumnItem>& columns, const char* caption,
                          stImportFileReport* report);
// ".RND" (kind 0), SIMA (1), text (2) and the fixed-column layouts (8-13).
// caption may be null (no label in the progress text).
int ImportTextPoints(const char* path, const stImportOptions& options, const char* caption,
                     stImportFileReport* report);
// CL3 binary point clouds (kind 17).
int ImportCl3Points(const char* path, const stImportOptions& options, const char* caption,
                    stImportFileReport* report);

// LAS point clouds through the point-cloud library (kind 18): appends
// "[LAS ver.M.m] name.ext" to readFiles for the file read. Shows its own
// messages (library missing, file refused, point limit).
int ImportLasPoints(const char* path, std::vector<CString>* readFiles, const char* caption,
                    stImportFileReport* report);
// RIEGL scanner files through the scanner plug-in (kind 19): ".rdbx" point
// databases and ".rxp" scan streams. Colour names "#RRGGBB" (".rxp" white);
// their own messages for a missing plug-in or buffers, and an unopened ".rdbx".
int ImportRdbxPoints(const char* path, const char* caption);
int ImportRxpPoints(const char* path, const char* caption);
// The scanner plug-in once loaded (by the import dialog's test of the RIEGL
// kind or by the first read); kept for the run.
extern HMODULE g_ScanlinkDll;
// The texts of the message boxes that list the LAS files read: 20 files a box,
// a range line "[first～last / m]" when there are more than 20.
std::vector<CString> ReadFilesBoxTexts(const std::vector<CString>& readFiles);

// ---- Worker ------------------------------------------------------------------------

// Settings the import dialog keeps for the program run.
extern int32_t g_ImportKind;
extern int32_t g_ImportKindIndex;
extern uint8_t g_ImportSwapXY;
extern uint8_t g_ImportRoundCm;
extern uint8_t g_ImportSkipHiddenTin;
extern uint8_t g_ImportReadZeroZ;
extern uint8_t g_ImportPlotMode;
extern int32_t g_ImportIntensityLimit;
extern uint8_t g_ImportIntensityAction;
extern uint8_t g_ImportAddError;
extern int32_t g_ImportErrorDigits;
extern uint8_t g_ImportInvertZ;

void FillImportOptions(stImportOptions* options);
// Whether a custom layout is read by the fast fixed-layout reader: no Z
// inversion and the enabled columns X Y Z I R G B or X Y Z name.
bool CustomLayoutIsFixed(const std::vector<stColumnItem>& columns, bool invertZ);
// The worker as the windows start it (ImportCommand.cpp, built with the
// windows; ImportWorker.h is the worker without them).
// Reads every path with the reader of g_ImportKind, in order, then reports what
// failed, rounds, fits the view and sets the dot size. owner owns the messages.
// Returns the result of the last reader that ran.
// Kind LandXML reads the first path only, converting the items chosen from its
// content tree (the hidden-surface tick of the dialog decides on hidden ones).
int ImportSelectedFiles(CWnd* owner, const std::vector<CString>& paths, const std::vector<stColumnItem>& columns);
int ImportSelectedFiles(CWnd* owner, const std::vector<CString>& paths, const std::vector<stColumnItem>& columns,
                        const std::vector<LandXmlImportItem>& landXmlItems);
// The frame's LandXML command: the chosen items of path converted and loaded
// (hidden surfaces never), with the worker's after-work.
int ImportLandXmlChoice(CWnd* owner, const CString& path, const std::vector<LandXmlImportItem>& items);

// What went wrong with one file, as lines for a message (empty when nothing did).
CString ImportProblemText(const char* path, const stImportFileReport& report, int32_t added);
// After the reads: for each report, which of its changed names another point of
// the set holds too (the points numbered as now in g_RndPoints, shifted by
// shift from the numbers the reports hold).
void ImportNamesThatMeet(const std::vector<stImportFileReport*>& reports, int32_t shift = 0);
// The names of one file the read cut or cleaned, and those that now meet another
// point's name, as lines for a message (empty when no name was changed).
CString ImportNamesText(const char* path, const stImportFileReport& report);
// A SIMA file opened as the document (ImportCommand.cpp, with the windows):
// asks whether points without a height are read, replaces the points, the TIN
// and the outline with what the file gave and fits the view. A file that gives no point, or cannot be read to its end,
// changes nothing (after its message) and gives IMPORT_UNUSABLE.
int OpenSimaPoints(const char* path);
