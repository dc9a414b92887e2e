// Fields of the station calculation dialog.
#include "alignment/StationCalcFields.h"

#include "alignment/IpPoints.h"
#include "alignment/ListText.h"

#include <cstdio>

// Moves values between the dialog's text fields and the global alignment settings, one field id at
// a time. Accepting parses the text into a local value and writes the global only after the checks
// pass, so a refused entry leaves the old value to be formatted and shown again. RealField serves
// both directions for the real-valued settings, while the start number, an integer, is handled
// apart. One static copy of the settings is filled by saving and written back by restoring.
const int STATION_CALC_FIELDS[8] = {CALC_FIELD_PITCH,       CALC_FIELD_LEFT_WIDTH, CALC_FIELD_RIGHT_WIDTH,
                                    CALC_FIELD_START_CHAINAGE, CALC_FIELD_BEFORE_BP, CALC_FIELD_AFTER_EP,
                                    CALC_FIELD_START_NUMBER, CALC_FIELD_TOLERANCE};

namespace {

// The save fills this by position, so the member order here and the list in
// SaveStationCalcSettings must change together.
struct stSaved {
    bool set = false;
    double pitch, w0, w1, start, ext0, ext1, tol;
    int32_t number, calcMode, naming, sp, aux;
} g_saved;

// The setting, its least value (none: any number) and its format.
double* RealField(int field, double* least, bool* bounded, const char** format)
{
    *bounded = true;
    *least = 0.0;
    *format = "%10.3f";
    switch (field) {
    case CALC_FIELD_PITCH: return &g_StationPitch[0];
    case CALC_FIELD_LEFT_WIDTH: return &g_OdnWidth[0];
    case CALC_FIELD_RIGHT_WIDTH: return &g_OdnWidth[1];
    case CALC_FIELD_START_CHAINAGE: *bounded = false; *format = "%12.5f"; return &g_RsnStartChainage;
    case CALC_FIELD_BEFORE_BP: *format = "%12.5f"; return &g_AlgExtension[0];
    case CALC_FIELD_AFTER_EP: *format = "%12.5f"; return &g_AlgExtension[1];
    case CALC_FIELD_TOLERANCE: *least = 0.0001; *format = "%.4f"; return &g_RsnTolerance;
    default: return nullptr;
    }
}

}  // namespace

bool AcceptStationCalcField(int field, std::string_view text)
{
    if (field == CALC_FIELD_START_NUMBER) {
        int32_t n = 0;
        if (!ReadCellInteger(TrimCell(text), &n)) return false;
        g_RsnStartNumber = n;
        return true;
    }
    double least;
    bool bounded;
    const char* format;
    double* setting = RealField(field, &least, &bounded, &format);
    double v = 0.0;
    if (!setting || !ReadCellNumber(TrimCell(text), &v)) return false;
    // The limit itself passes: for the tolerance 0.0001 is taken, 0.00005 is refused. The start
    // chainage has no limit, so negative values are taken.
    if (bounded && v < least) return false;
    *setting = v;
    return true;
}

std::string StationCalcFieldText(int field)
{
    // Holds the largest double in fixed notation: 309 digits, sign, point and five decimals.
    char buf[400];
    if (field == CALC_FIELD_START_NUMBER) {
        std::snprintf(buf, sizeof buf, "%5d", g_RsnStartNumber);
        return buf;
    }
    double least;
    bool bounded;
    const char* format;
    const double* setting = RealField(field, &least, &bounded, &format);
    if (!setting) return {};
    std::snprintf(buf, sizeof buf, format, *setting);
    return buf;
}

void NormaliseStationCalcChoices()
{
    if (g_RsnCalcMode != RSN_NAMES_STA && g_RsnCalcMode != RSN_NAMES_CHAINAGE) g_RsnCalcMode = 0;
    if (g_RsnSpOutput != 1) g_RsnSpOutput = 0;
}

void SaveStationCalcSettings()
{
    g_saved = {true,           g_StationPitch[0], g_OdnWidth[0],    g_OdnWidth[1],     g_RsnStartChainage,
               g_AlgExtension[0], g_AlgExtension[1], g_RsnTolerance, g_RsnStartNumber, g_RsnCalcMode,
               g_MainPointNaming, g_RsnSpOutput,   g_RsnAuxStations};
}

void RestoreStationCalcSettings()
{
    // The flag stays set, so later openings get the same copy back until the next save or forget.
    if (!g_saved.set) return;
    g_StationPitch[0] = g_saved.pitch;
    g_OdnWidth[0] = g_saved.w0;
    g_OdnWidth[1] = g_saved.w1;
    g_RsnStartChainage = g_saved.start;
    g_AlgExtension[0] = g_saved.ext0;
    g_AlgExtension[1] = g_saved.ext1;
    g_RsnTolerance = g_saved.tol;
    g_RsnStartNumber = g_saved.number;
    g_RsnCalcMode = g_saved.calcMode;
    g_MainPointNaming = g_saved.naming;
    g_RsnSpOutput = g_saved.sp;
    g_RsnAuxStations = g_saved.aux;
}

void ForgetStationCalcSettings() { g_saved.set = false; }
