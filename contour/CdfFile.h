#pragma once
// The display file ".CDF": the elevation colouring parameters, the view state
// and display switches of the main view and the user-settable entries of the
// display colour table, as keyed text lines (CP932, CR LF) beside the data.
//
//   ;comment              ignored
//   ver1.2                ignored
//   d001, 2               group letter d/c/v/p, key number, comma, value
//
// d: colouring parameters (decimal), c: colours 0xRRGGBB (six hexadecimal
// digits), v: view state and switches (decimal), p: display colour table
// entries as COLORREF 0x00BBGGRR (six hexadecimal digits).

#include <cstdint>
#include <string>

// Key groups a read applies besides d and c (which are always applied).
constexpr uint32_t CDF_READ_COLORS_ONLY = 0;
constexpr uint32_t CDF_READ_VIEW = 0x1;          // v keys
constexpr uint32_t CDF_READ_PALETTE = 0x2;       // p keys
constexpr uint32_t CDF_READ_ALL = 0xFFFFFFFFu;

// Mask bits a read reports: one per v key (several keys share a bit) and one
// for every p key. Callers test the mask for zero only.
constexpr uint32_t CDF_MASK_PALETTE = 0x100;
constexpr uint32_t CDF_MASK_SIDE_VIEW = 0x8000;  // v018-v020

// The look-at values of the 3D view that the display file carries (v018-v020).
// A read gives what the file asks of the next 3D set-up; a write takes the view's.
struct stCdfLookAt {
    uint8_t requested = 0;        // read: a v018, v019 or v020 key was applied
    double targetZ = 0.0;         // v019: the look-at elevation
    double sideViewOffset = 0.0;  // v020: the look-at elevation carried between frames
};

// Reads the display file at path. Returns 1 when the file was read, 0 when not;
// a file that cannot be opened or is refused changes nothing but the cleared
// mask and lookAt->requested. The file is read whole first: a d, c, v or p key
// line whose value is no value of its kind (no number, no integer where the key
// holds one, no one to six hexadecimal digits for a colour), a line too long or
// a read error refuses it with a message naming the line. Comments, short
// lines and lines without a key are passed over.
// Afterwards g_StripeColorsLoaded and g_DisplayFileRead are set.
//
// v018 sets g_SideView; v019 and v020 go into lookAt (which keeps the values
// it had for keys the file lacks); each sets lookAt->requested. Values that
// index tables (ColorScheme 0-3, g_RndDotSize 0-3, InclinedReference 0-1) are
// taken only inside their range.
int ReadCdfFile(const char* path, uint32_t flags, uint32_t* mask, stCdfLookAt* lookAt);

// The whole display file of the current values, as the bytes it is made of
// (CP932, CR LF); v018-v020 (3D only) with lookAt's values.
std::string FormatCdfText(const stCdfLookAt& lookAt);
// Writes the whole display file to path: a complete file or none (a failed
// write leaves an existing file as it was). 0 when written, -1 on failure.
int WriteCdfFile(const char* path, const stCdfLookAt& lookAt);

// With the windows (CdfView.cpp), on the main view's look-at values:
// ReadCdfFile with v018-v020 waiting in g_ViewRequestPending, g_RequestedTargetZ
// and g_RequestedSideViewOffset for the next 3D set-up (the request cleared
// first, also when the file cannot be opened).
int ReadCdfFile(const char* path, uint32_t flags, uint32_t* mask = nullptr);
// The text and the file with the main projection's look-at elevation and
// g_SideViewOffset.
std::string FormatCdfText();
int WriteCdfFile(const char* path);
