#pragma once
// Line codes of road markings: points of one white line or triangle mark are
// tied together through their names. A numbered name starts with '_' and a
// digit; characters 1-3 hold the point's own code, character 4 the kind:
//   "_003"       end of a chain          "_002.003"  followed by the point 003
//   "_015W002"   head of a white line 15 cm wide, its first point is 002
//   "_015T002"   head of a triangle mark, followed by one point
// Codes run 000..998, then 0AA, 0AB, ... (digit, then two of A-Z a-z).
//
// This file holds the code arithmetic and what the numbering does to the point
// names: a click of the numbering tool, renumbering all chains, erasing the
// numbering and writing the numbered points to a point file. The window that
// drives them is points/LineEditDlg.h. UI thread only.

#include <cstdint>
#include <cstdio>
#include <string>

constexpr int LINE_CODE_BYTES = 4;              // three characters and the NUL
constexpr int32_t LINE_WIDTH_MIN = 1;           // cm
constexpr int32_t LINE_WIDTH_MAX = 999;          // a head's name holds three digits ("_015W002")
constexpr int32_t LINE_WIDTH_DEFAULT = 15;
constexpr int NEXT_FREE_CODE_TRIES = 20000;

extern char g_LineCode[LINE_CODE_BYTES];        // the code the next numbered point gets; empty at start
extern char g_LinePrevCode[LINE_CODE_BYTES];    // the code given to the previously numbered point
extern int32_t g_LineLastPoint;                 // the previously numbered point; 0 none
extern int32_t g_LineWidth;                     // white-line width in cm

// How the numbering tool names the points it is given.
constexpr int32_t LINE_NUMBER_OFF = 0;          // clicks do nothing
constexpr int32_t LINE_NUMBER_LINE = 1;         // a new white line
constexpr int32_t LINE_NUMBER_CONTINUE = 2;     // continue a line from one of its points
constexpr int32_t LINE_NUMBER_TRIANGLE = 3;     // triangle marks of two points each

// Value that orders codes: a three-digit code (or blanks and digits) as its
// number, digits after the third counting as well (as atoi reads the text); any other code its first three
// bytes packed (first x 65536 + second x 256 + third), above every number. 0
// for a text shorter than three characters or one that starts with neither a
// digit nor a blank.
int32_t ParseLineCode(const char* text);
// Advances a code in place: 009 -> 010, 998 -> 0AA, 0AZ -> 0Aa, 0Az -> 0BA,
// 0zz -> 1AA, 9zz -> 0AA, "1A " -> 1AA. A code that starts with neither a
// digit nor a blank is left as it is.
void IncrementLineCode(char* code);
// The three characters of a code value (the inverse of ParseLineCode for
// three-character codes) into code (LINE_CODE_BYTES).
void LineCodeOfValue(int32_t value, char* code);

// Whether a point name belongs to the numbering ('_' followed by a digit).
bool IsLineCodeName(const char* name);

// g_LineCode = the largest code of a numbered point that is no head ("000"
// when there is none; ties go to the later point).
void FindMaxLineCode();
// Whether a numbered point (heads included) has the value of g_LineCode.
bool IsLineCodeUsed();
// Increments g_LineCode until no numbered point uses it, at most
// NEXT_FREE_CODE_TRIES times; true when the code is still in use at the end.
bool NextFreeLineCode();
// The first code not in use after the largest one in use.
void ResetLineCode();

// Names the point picked by a click of the numbering tool by mode (see the
// LINE_NUMBER_ values); *lineCount counts the points of the current line or
// mark. g_LineLastPoint and g_PickPointA follow the last numbered point.
// True when the click was taken (a name or the line state changed).
bool NumberPickedPoint(int32_t mode, int32_t picked, int32_t* lineCount);

// Renumbers every chain, heads in index order, with consecutive codes from
// g_LineCode on; a link back into its own chain ends that chain there. Points
// that no head leads to lose their names. Then the code is reset.
void RenumberLineChains();
// Erases the numbering: every numbered point loses its name, and those that no
// TIN line and no outline entry use are removed (TIN, outline and pick lists
// renumbered). Returns the number of points removed. Then the code is reset.
int32_t EraseLineNumbering();

// Number of numbered points.
int32_t CountLineCodePoints();
// Writes the numbered points as a point file: five lines of 30 asterisks, then
// per point the name in 10 columns, X, Y, Z, 1, the TIN work mark and the third
// flag (X from column 10, Y 26, Z 42, flags 54, 57, 60), lines ending in CR LF.
// False when a write failed.
bool WriteLineCodePoints(FILE* fp);

// After points firstAdded..g_RndCount were added from files: the line codes
// (own codes of numbered names) that an added point shares with another point,
// as the numbering would join them, in a message naming how many and the
// first added point with one (where the points came from: from). Empty when
// no code is shared.
std::string RepeatedLineCodesText(int32_t firstAdded, const char* from);
