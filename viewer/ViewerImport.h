#pragma once
// The viewer's own point readers: DXF entities taken as points, RIEGL ".3dd"
// polar measurements from one instrument position, and latitude/longitude text
// of a SkyMaster GPS receiver. Each appends to g_RndPoints with the same five
// arguments and ends the array with the end mark after the last new point.

#include "app/DocFileFormats.h"
#include "platform/afx/Afx.h"

#include <cstdint>
#include <string>

// The reading options every reader takes.
struct stViewerReadArgs {
    int32_t keepZero = 0;     // non-zero: points whose elevation is exactly 0 are stored too
    int32_t plotValue = 0;    // third file flag of every new point
    int32_t jitter = 0;       // non-zero: the alternating offset against coincident points
    int32_t precision = 5;    // its step: 1 gives 0.1 ... 4 gives 0.0001, others 0.00001
};

constexpr int VIEWER_READ_DONE = 0;
constexpr int VIEWER_READ_STOPPED = 1;    // SkyMaster: no first line, or the zone choice cancelled
constexpr int VIEWER_READ_NO_MEMORY = -1; // the point array could not grow; the points read stay
constexpr int VIEWER_READ_FAILED = -2;    // the file could not be read to its end; the points read stay
constexpr int VIEWER_READ_REFUSED = -3;   // a number of the file is refused (LastViewerReadNote): none of
                                          // the file's points stay

// What the last read found wrong with its file besides a read error.
struct stViewerReadNote {
    int64_t refusedLine = 0;          // VIEWER_READ_REFUSED: the line of the refused number
    const char* reason = nullptr;     // and why
    bool endedEarly = false;          // a DXF without its EOF: its complete entities stay;
    int64_t endLine = 0;              // it ends after this line (0: it is empty)
    int64_t linesPassedOver = 0;      // lines without a whole record (cut short or split), not read
    int64_t firstPassedOver = 0;      // the first of them
    int64_t unheldLines = 0;          // a UTF-8 file: lines with characters CP932 lacks ("?" now)
    int64_t firstUnheld = 0;          // the first of them
};
const stViewerReadNote& LastViewerReadNote();
// The message of a note for path (empty when there is nothing to tell).
std::string ViewerReadNoteText(const char* path, const stViewerReadNote& note);

// DXF entities as points. While g_SilentRun is set: POINT and VERTEX/LWPOLYLINE
// in plain axes and metres, without the options dialog; otherwise the dialog
// first ("中止" reads nothing and gives VIEWER_READ_DONE).
int ReadDxfEntitiesAsRnd(const char* path, const stViewerReadArgs& args);
// RIEGL ".3dd": the instrument position dialog 217 first.
int ReadRiegl3ddFile(const char* path, const stViewerReadArgs& args);
// SkyMaster text: the zone dialog first, proposed from the first line's position.
int ReadSkyMasterLatLonFile(const char* path, const stViewerReadArgs& args);

// The reader of a viewer import kind (IMPORT_KIND_VIEWER_*), null for other kinds.
using ViewerReader = int (*)(const char* path, const stViewerReadArgs& args);
ViewerReader ViewerReaderOfKind(int32_t kind);

// The options of the DXF reader (the entity ticks, axes and unit of the DXF
// input dialog).
struct stDxfReadOptions;
// One file read as points with the given options, without a dialog.
int ReadDxfEntitiesWith(const char* path, const stDxfReadOptions& options, const stViewerReadArgs& args);

// One ".3dd" line: r, status, horizontal and vertical angle. RIEGL_SKIPPED
// when the line does not count (a comment line "m...", status not 0);
// RIEGL_PART when a token is missing (a line cut short or split); RIEGL_BAD
// with *fault when it has all four tokens and the text after a token's mark is
// no whole number. The point: r the slope distance, the vertical angle from the
// zenith, X = r sin(v) cos(h), Y = -r sin(v) sin(h), Z = r cos(v).
enum eRieglLine { RIEGL_POINT, RIEGL_SKIPPED, RIEGL_BAD, RIEGL_PART };
eRieglLine Parse3ddLine(const char* line, size_t length, double* x, double* y, double* z, eNumberFault* fault);

// Dialog 217 "RIEGL設置座標": the instrument position, each edit shown again
// with three decimals when it loses the focus.
class CRieglPosDlg : public CDialogEx {
public:
    static constexpr UINT IDD = 217;
    explicit CRieglPosDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    double m_X = 0, m_Y = 0, m_Z = 0;

protected:
    void OnEditDone(UINT id);
    DECLARE_MESSAGE_MAP()

private:
    double* Field(UINT id);
    void TakeAll();
};
