#pragma once
// New names for the route stations by a numbering rule (the station list's
// "点名変更"): stations at whole multiples of the number interval from the offset
// are numbered, stations between them named by their distance past the last
// number, and plus stations named by their number or by their chainage. The
// first and the last station keep their names.

#include "alignment/AlignmentRecords.h"

#include <cstdint>
#include <string>

constexpr int32_t RENAME_PLUS_NONE = 0;
constexpr int32_t RENAME_PLUS_NUMBER = 1;     // "NO追加": number and distance past it
constexpr int32_t RENAME_PLUS_CHAINAGE = 2;   // "追加距離": hundreds and the rest of the chainage

struct stRenameSettings {
    std::string prefix = "NO";
    double interval = 20.0;       // number interval (> 0)
    int32_t startNumber = 1;
    double offset = 0.0;          // chainage of number startNumber - 1
    bool numberStations = false;  // "NO杭変更"
    int32_t plusChange = RENAME_PLUS_NONE;
};

// Renames stations[2 .. count - 1]. pitch is the station interval of the
// computation (it sets the decimals of the chainage form); plus[1..plusCount].
void ApplyStationRename(const stRenameSettings& settings, double pitch, const double* plus, int32_t plusCount,
                        stRsnStation* stations, int32_t count);
