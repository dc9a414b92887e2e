#pragma once
// Text flags: map annotations with a label, an optional linked document, an
// anchor in world coordinates, a leader length, a colour and a size class. The
// table, its switches and its ".TFG" file; drawing is in render/, the dialog
// and its mode in tools/TextFlagDlg.

#include <cstdint>
#include <cstdio>
#include <string>

constexpr int TEXT_FLAG_LIMIT = 5000;        // records 1..5000
constexpr int TEXT_FLAG_LABEL_BYTES = 258;
constexpr int TEXT_FLAG_LINK_BYTES = 262;
constexpr int TEXT_FLAG_LABEL_MAX = TEXT_FLAG_LABEL_BYTES - 1;   // the longest label a record holds
constexpr int TEXT_FLAG_LINK_MAX = TEXT_FLAG_LINK_BYTES - 1;   // the longest link a record holds
constexpr int TEXT_FLAG_SIZE_CLASSES = 3;    // 1 small, 2 medium, 3 large
constexpr int TEXT_FLAG_COLORS = 4;          // colour indices 1..4
constexpr int TEXT_FLAG_MIN_HEIGHT = 10;     // the dialog keeps the class heights within these
constexpr int TEXT_FLAG_MAX_HEIGHT = 64;
constexpr int TEXT_FLAG_DEFAULT_LEADER = 50; // what a new flag (or a short file line) gets
constexpr int IDS_TEXT_FLAG_LIMIT = 5690;    // "点数が制限に達しました"

struct stTextFlag {
    char label[TEXT_FLAG_LABEL_BYTES];   // CP932, NUL-terminated
    char link[TEXT_FLAG_LINK_BYTES];     // bare file name of the linked document; empty = none
    double x, y, z;                      // anchor: X northing, Y easting, elevation
    uint8_t visible3D;                   // 3D drawing scratch: 0 = the anchor was seen in the last frame
    int32_t leader;                      // pixels the label stands above the anchor in 3D
    int32_t color;                       // 1..4: palette entries 76..79
    int32_t size;                        // size class 1..3
};

extern stTextFlag g_TextFlags[TEXT_FLAG_LIMIT + 1];
extern int32_t g_TextFlagCount;
extern int32_t g_SelectedTextFlag;   // 1-based; 0 none
extern int32_t g_ShowTextFlags;      // non-zero: the text flags are drawn
// The table holds flags added, edited or deleted and not saved since: the
// window sets it, a save of the table or a read that replaces it clears it. It
// outlives the window, so a save not made at its closing is asked again later.
extern bool g_TextFlagsModified;
// Font heights in pixels of the size classes 1..3; entry 0 is not used.
extern int32_t g_TextFlagSizes[TEXT_FLAG_SIZE_CLASSES + 1];

// ---- Record text --------------------------------------------------------------------------

// text as a flag label holds it: a comma becomes the full-width "，" (the file
// separates fields by commas), line breaks become blanks.
std::string TextFlagLabelText(const char* text);
// Stores text as a flag label (TextFlagLabelText). A label longer than
// TEXT_FLAG_LABEL_MAX then is never cut (the flag would say less than was
// typed or read): false, and the record keeps its label.
bool SetTextFlagLabel(stTextFlag& f, const char* text);
// Why a label longer than the record holds is refused (CP932).
extern const char TEXT_FLAG_LABEL_TOO_LONG_TEXT[];
// Stores text as a flag link. A link longer than TEXT_FLAG_LINK_MAX is never
// cut (a cut name names another file): false, and the record keeps its link.
bool SetTextFlagLink(stTextFlag& f, const char* text);
// Why a link longer than the record holds is refused (CP932).
extern const char TEXT_FLAG_LINK_TOO_LONG_TEXT[];

// ---- ".TFG" file --------------------------------------------------------------------------
// Text, CP932, one record per line, fields separated by commas, no quoting:
//   header  "c1,c2,c3,c4 *small *medium *large" (colours red + 256 green + 65536 blue)
//   flag    "x,y,z,leader,size,color,label,link" (three decimals)

// Writes the whole table to fp (opened "wt") and closes it. 0, or -1 when a
// write or the close failed.
int WriteTextFlagFile(FILE* fp);
// Empties the table and its unsaved mark (the flags of a data set replaced go with it).
void ClearTextFlags();
// Reads a ".TFG" file into the table: append 0 replaces the table's flags (and
// clears g_TextFlagsModified), non-zero appends; a file that cannot be opened or
// is refused leaves the table as it was (a data set's open empties it first). The file is
// read whole before anything changes and refused, with a message naming the
// line and why, when it is empty, a line is longer than the writer makes one,
// a colour is no integer 0..16777215, a class height no integer 10..64, a
// flag's X, Y or Z is missing or not one number, a leader, size or colour
// field is given but not one integer, a line has fields past the link, or a
// label or link is longer than the record holds. Leader, size and colour a
// line leaves off get the defaults of a new flag.
// Past 5000 flags the limit message shows and the rest of the file is left.
// Sets g_ShowTextFlags when the file was read. True when it was read.
bool ReadTextFlagFile(const char* path, int32_t append);
