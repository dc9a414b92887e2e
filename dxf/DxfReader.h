#pragma once
// Reading an ASCII DXF drawing into the background store: every entity becomes
// one element of points, a point record or a text record with its layer and
// colour; blocks are expanded where they are inserted and curves become chords.
// A text record stands at the file's own point of the text (10/20/30: the
// first point of a TEXT or ATTRIB, the insertion point of an MTEXT), whatever
// its alignment or attachment.

#include "app/DocFileFormats.h"
#include "dxf/DxfStore.h"

#include <cstdint>
#include <functional>
#include <string>

struct stDxfReadOptions {
    int32_t read3DFace = 1;
    int32_t readArc = 1;
    int32_t readCircle = 1;
    int32_t readLine = 1;
    int32_t readPoint = 1;
    int32_t readSolid = 1;
    int32_t readText = 1;
    int32_t readPolyline = 1;   // POLYLINE and LWPOLYLINE
    int32_t readBlock = 1;      // block definitions and INSERT
    int32_t readMText = 1;
    int32_t axisMode = 0;       // 0: survey X = DXF y, survey Y = DXF x; 1: X = x, Y = y
    int32_t unit = 0;           // -1 millimetres, 0 metres, 1 kilometres
    int32_t ignoreHiddenLayers = 1;
    int32_t readSpline = 1;
    int32_t useExtents = 1;     // drop points outside $EXTMIN/$EXTMAX
    int32_t utf8 = 0;           // names and texts are UTF-8 whatever the header says
    int32_t splineDensity = 40;
    int32_t arcDivision = 0;    // 0 automatic angle steps, 1 steps of arcLength
    double arcLength = 1.0;
    int32_t circleMode = 0;     // 0 polygon, 1 centre only, 2 both
};

enum class DxfReadResult {
    Ok,           // read; a file that ends before its EOF marker keeps its complete entities
                  // (stDxfReadReport::endedEarly, endLine tell where it ends)
    CannotOpen,   // the file could not be opened or read
    Binary,       // a binary DXF, which is not read
    BadValue,     // a group code or a value the reader takes is no number of its kind:
                  // nothing of the file is kept (stDxfReadReport::badLine, badReason)
    TooBig,       // the store could not grow: this file's records were removed
};

// What a read that went through left out, by reason, with the line of the
// first entity of each (for what blocks left out, the INSERT in the drawing).
enum eDxfLeftOut {
    DXF_LEFT_SPLINE,          // a SPLINE whose knots or points give no curve
    DXF_LEFT_BLOCK_MISSING,   // an INSERT of a block the file does not define
    DXF_LEFT_BLOCK_CYCLE,     // a block that inserts itself, directly or through others
    DXF_LEFT_BLOCK_DEPTH,     // blocks inserted deeper than the reader expands
    DXF_LEFT_BLOCK_RECORDS,   // INSERTs past the records the file's INSERTs may make
    DXF_LEFT_RANGE,           // an entity (or inserted record) whose position is beyond a double
    DXF_LEFT_EXTENTS,         // an entity (or INSERT) with points outside $EXTMIN/$EXTMAX, which the
                              // extents option leaves out
    DXF_LEFT_UNREAD_KIND,     // an entity of a kind the reader does not take (HATCH, LEADER ...)
    DXF_LEFT_KINDS
};
struct stDxfReadReport {
    int64_t count[DXF_LEFT_KINDS] = {};
    int64_t firstLine[DXF_LEFT_KINDS] = {};
    int32_t records = 0;   // records the file added to the store
    bool endedEarly = false;   // the file ends without its EOF marker,
    int64_t endLine = 0;       // after this line (0: it is empty)
    int64_t badLine = 0;   // BadValue: the line of the code or value
    const char* badReason = nullptr;   // and why it is refused
    int64_t unheldTexts = 0;       // texts read as UTF-8 with characters CP932 lacks ("?" now)
    int64_t firstUnheldLine = 0;   // the line of the first one's entity
    // $INSUNITS when the header names an inch-based unit (1 inches, 2 feet, 3
    // miles, 10 yards, 21 US survey feet ...), else 0; the drawing is read in
    // the unit chosen all the same (stDxfReadOptions::unit, kept in unitChosen).
    int32_t headerUnit = 0;
    int32_t unitChosen = 0;
    std::string unreadKinds;   // the kinds of DXF_LEFT_UNREAD_KIND, ", " between them
    void Note(eDxfLeftOut why, int64_t line, int64_t n = 1)
    {
        if (count[why] == 0) firstLine[why] = line;
        count[why] += n;
    }
    bool Any() const
    {
        for (int64_t n : count)
            if (n) return true;
        return endedEarly || unheldTexts > 0;
    }
};

// Appends the drawing to the store (the caller discards the old one first when
// the user wants that). Sets g_DxfFirstOfFile, the file-name globals and, when
// records were read, resets the georeference flags and shows the drawing.
DxfReadResult ReadDxfIntoStore(const char* path, const stDxfReadOptions& options);
// The same, telling progress the bytes of the file read so far at each entity.
using DxfReadProgress = std::function<void(uint64_t bytesDone)>;
DxfReadResult ReadDxfIntoStore(const char* path, const stDxfReadOptions& options, const DxfReadProgress& progress);
// The same, telling in *report (when given) what it left out.
DxfReadResult ReadDxfIntoStore(const char* path, const stDxfReadOptions& options, const DxfReadProgress& progress,
                               stDxfReadReport* report);

// Whether a drawing's texts are UTF-8: always from AC1021 on (version, the
// number of its $ACADVER; 0 without one); an older drawing's are in the code
// page it names, else taken by its bytes (bytesUtf8: IsUtf8Text).
bool DxfTextsAreUtf8(int64_t version, bool codePageNamed, bool bytesUtf8);

// ---- Group values ----------------------------------------------------------------
//
// Every number the DXF readers take from a file is read whole by
// ReadNumberField / ReadIntegerField by the kind its group code gives it.

// The group code of a code line (blanks around it); NUMBER_OUT_OF_RANGE beyond
// the codes a DXF file holds (-5..1071).
eNumberFault ReadDxfGroupCode(const char* text, const char* end, int32_t* code);
// A real value (codes 10-59, 110-149, 210-239, 460-469, 1010-1059): a leading
// '+', ".5" and exponents allowed; finite.
eNumberFault ReadDxfReal(const char* text, const char* end, double* value);
// An integer value, within what its code holds (16, 32 or 64 bits).
eNumberFault ReadDxfInteger(int32_t code, const char* text, const char* end, int64_t* value);
// The reason of a refused code line, for the message.
const char* DxfGroupCodeFaultText(eNumberFault fault);

// The size of a file in bytes, 0 when it cannot be read.
uint64_t DxfFileBytes(const char* path);

// The options a read without the options dialog takes (the spline density kept
// from the dialog's last use).
stDxfReadOptions DefaultDxfReadOptions();

// The message of what a read left out (or that it gave no record at all), and
// where a file without its EOF marker ends.
std::string DxfLeftOutText(const char* path, const stDxfReadReport& report);

// "\U+XXXX" escapes of names and texts (CP932 bytes) as the characters.
std::string DecodeDxfUnicodeEscapes(const std::string& cp932);
// Cleans a TEXT or MTEXT value (CP932 bytes): MTEXT formatting codes are removed
// whole, \P becomes a blank; cut to 29 bytes without splitting a double-byte
// character.
std::string CleanDxfText(const std::string& cp932, bool mtext);
