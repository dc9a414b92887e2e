#pragma once
// The custom point text export without its dialog: the points as delimited
// text in the columns the user chose and ordered (plane coordinates or latitude
// and longitude, Z, the colour and intensity carried in "#" names, the name,
// blank columns). A ".XYZ" file is blank-separated, any other comma-separated.
// The choices stay for the program run only.

#include "exchange/PointImport.h"

#include <cstdint>
#include <string>
#include <vector>

class ProgressFeedback;

extern std::vector<stColumnItem> g_TextOutColumns;   // empty until the dialog first opens
extern uint8_t g_TextOutValidOnly;                   // "有効点のみ出力する" (1)
extern uint8_t g_TextOutRoundCm;                     // coordinates to whole centimetres (0)
extern uint8_t g_TextOutLatLong;                     // latitude, longitude in place of X, Y (0)
extern uint8_t g_TextOutDms;                         // 1 degrees-minutes-seconds, 0 decimal degrees
extern uint8_t g_TextOutWorldDatum;                  // 1 world geodetic system, 0 Tokyo datum
extern int32_t g_TextOutUseFillColour;               // points without colour: 1 fill colour, 0 left out
extern COLORREF g_TextOutFillColour;                 // white

// Whether a column is one of the colour bands (R, G, B).
bool TextOutColourColumn(int32_t id);
// The blank column of this export.
stColumnItem TextOutBlankItem();
// A coordinate as written: "%.4f", or rounded to centimetres away from zero
// with three decimals; a value that rounds to zero without a sign.
std::string FormatTextOutCoordinate(double v, bool roundCm);
// Latitude or longitude as written: "%.9f" degrees, or that value as
// degrees-minutes-seconds "DDMMSS.SSSSS" with the seconds carried into the
// minutes and the minutes into the degrees, a minus sign before the whole
// number for a southern or western value; a value that rounds to zero without one.
// An angle that is no position (not finite; in the second form also beyond a
// full turn) gives an empty field.
std::string FormatTextOutAngle(double degrees, bool dms);

constexpr int TEXT_OUT_WRITTEN = 0, TEXT_OUT_NOT_OPENED = -1, TEXT_OUT_FAILED = -2, TEXT_OUT_NO_POINT = -3;

// Writes the points by columns to path under the settings above (the zone is
// g_PlaneZone); *count the lines written. A file that cannot be created gives
// TEXT_OUT_NOT_OPENED, a failed write TEXT_OUT_FAILED; no file is left then.
// When the settings leave every point out, TEXT_OUT_NO_POINT: a file of that
// name stays as it was. A point without a height has its Z field empty; in a
// blank-separated file, where no field can be empty, it is left out and
// counted in *withoutHeight (null allowed).
int WriteCustomPointText(const char* path, const std::vector<stColumnItem>& columns, int32_t* count,
                         ProgressFeedback* pace = nullptr, int32_t* withoutHeight = nullptr);
