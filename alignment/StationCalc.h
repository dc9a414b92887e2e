#pragma once
// The station computation: from the IP table, the plus stations and the settings
// it fills in the curve values of every IP and produces the route stations in
// the order of travel: the stationing before BP, BP, interval stations at the
// pitch, plus stations, the main points of every curve, EP, the stationing after
// EP, and on request auxiliary sections at angle points. Every station gets a
// centre and a left and a right width stake.

#include "alignment/AlignmentRecords.h"
#include "alignment/IpPoints.h"
#include "platform/base/CString.h"

#include <cstdint>
#include <vector>

struct stStationSettings {
    double pitch = 20.0;          // station interval
    double w0 = 30.0, w1 = 30.0;  // left and right stake widths
    double startChainage = 0.0;   // chainage of BP
    double ext0 = 0.0, ext1 = 0.0;   // stationing before BP and after EP
    int32_t startNumber = 1;      // number of the first interval station after BP
    int32_t calcMode = 0;         // RSN_NAMES_
    int32_t mainNaming = MAIN_NAMES_KA;
    double tol = 0.01;            // coincidence tolerance
    int32_t spOutput = 0;         // 1: SP stations on simple curves
    int32_t aux = 0;              // non-zero: auxiliary sections at angle points
};
// The settings as the globals of the alignment hold them.
stStationSettings StationSettingsFromGlobals();

// A message of the computation and the IP entries it names (0: none). id is a
// string-table id, or one of the STATION_MSG_ codes for messages of our own.
struct stStationMessage {
    int32_t id = 0;
    int32_t ipA = 0, ipB = 0;
};
constexpr int32_t STATION_MSG_NEGATIVE_ARC = -1;     // see CLOTHOID_NEGATIVE_ARC
constexpr int32_t STATION_MSG_EGG_NO_DIRECTION = -2;
constexpr int32_t STATION_MSG_NOT_FINITE = -3;       // curve values that are no numbers
constexpr int32_t STATION_MSG_NO_MEMORY = 5797;

// Outcome of one run. stations[0] is the unused record 0.
struct stStationRun {
    std::vector<stRsnStation> stations;
    std::vector<stStationMessage> notes;   // information, in the order they arose; the run went on
    stStationMessage stop;                 // id 0: the run ended normally
    bool changedNothing = false;           // refused before anything was changed
};

// The computation on arguments: ips[1..ipCount] (computed fields written, curve
// input cleared where a message says so), plus[1..plusCount] in any order. room,
// when given, is asked once for the record count the stations need (record 0
// included); false stops the run with STATION_MSG_NO_MEMORY.
using StationRoomFn = bool (*)(void* context, int64_t records);
void CalcStations(stIpPoint* ips, int32_t ipCount, const double* plus, int32_t plusCount,
                  const stStationSettings& settings, stStationRun* run, StationRoomFn room = nullptr,
                  void* roomContext = nullptr);

// The computation on the document's alignment: g_IpPoints, g_PlusStations and the
// settings in, g_RsnStations out, with its messages. A stop during the station
// pass keeps the stations made so far.
int CalcAlignmentStations();

// The text of a message of the computation (information or error icon chosen
// by the caller), names of the IPs filled in.
CString StationMessageText(const stStationMessage& m, const stIpPoint* ips);
bool StationMessageIsError(const stStationMessage& m);
