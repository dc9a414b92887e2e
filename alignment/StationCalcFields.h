#pragma once
// The fields of the station calculation dialog: each edits a setting of the
// alignment as the field loses the focus, keeping the old value when the new
// one is out of range, and shows the value kept. The settings of the last
// computation started from the dialog are kept for its next opening.

#include <string>
#include <string_view>

// Field ids (the dialog's controls).
constexpr int CALC_FIELD_PITCH = 1502;
constexpr int CALC_FIELD_LEFT_WIDTH = 1596;
constexpr int CALC_FIELD_RIGHT_WIDTH = 1597;
constexpr int CALC_FIELD_START_CHAINAGE = 1046;
constexpr int CALC_FIELD_BEFORE_BP = 1047;
constexpr int CALC_FIELD_AFTER_EP = 1454;
constexpr int CALC_FIELD_START_NUMBER = 1503;
constexpr int CALC_FIELD_TOLERANCE = 1468;
extern const int STATION_CALC_FIELDS[8];

// Takes text into the field's setting when it is in range (a text that is no
// number reads as 0; a value that is no finite number is never taken). True
// when the setting took the value.
bool AcceptStationCalcField(int field, std::string_view text);
// The setting of a field in the field's format.
std::string StationCalcFieldText(int field);
// Naming modes other than STA and chainage become NO; SP output other than 1 off.
void NormaliseStationCalcChoices();

// The copy of the settings taken when a computation starts from the dialog, and
// its return at the next opening (nothing before the first computation).
void SaveStationCalcSettings();
void RestoreStationCalcSettings();
void ForgetStationCalcSettings();   // program start and tests
