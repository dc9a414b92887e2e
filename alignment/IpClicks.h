#pragma once
// What the IP tools of the plan view do to the IP table, on the records: the
// record of a new IP (its name and number by the tool), the leg nearest a
// click, an IP put into a leg or taken out, and the section line that the
// section tool makes of its two points. Window-free: the modes pick, snap and
// ask; these functions change the table.

#include "alignment/IpPoints.h"

#include <cstdint>

// The record the IP entry dialog shows and edits; its opener fills it.
extern stIpPoint g_EditIp;

// g_EditOp of the IP tools and g_EditSubOp within it.
constexpr int32_t EDIT_OP_IP = 16;
constexpr int32_t EDIT_OP_IP_END = 32;        // the next point placed is EP
constexpr int32_t EDIT_OP_SECTION_SET = 64;   // two points make an arbitrary section
constexpr int32_t IP_SUB_PLACE = 1, IP_SUB_EDIT = 2, IP_SUB_DELETE = 3, IP_SUB_INSERT = 4;

constexpr int IP_LEG_PICK_PIXELS = 80;   // a leg is found below this many pixels

// Record g_IpCount + 1 for a point placed at (x, y, z) while the tool state is
// editOp: the first IP is "BP" (number 0), the section tool's points have no
// name, EDIT_OP_IP_END gives "EP" (0), others "IP" with the previous number + 1.
stIpPoint NewIpRecord(double x, double y, double z, int32_t editOp);
// Appends ip as record g_IpCount + 1; false when the table is full.
bool AppendIp(const stIpPoint& ip);

// The leg i (IP i to IP i + 1) nearest the plan point (X, Y) whose foot falls
// on it, measured in pixels at scale pixels a metre; 0 when none is nearer
// than IP_LEG_PICK_PIXELS. Legs shorter than 0.001 are skipped; the first of
// equal legs wins.
int32_t FindNearestIpLeg(double X, double Y, double scale);
// A copy of IP leg + 1 (its name, number and height) goes in after IP leg at
// (X, Y), with no curve; false (nothing changed) when the table is full.
bool InsertIpOnLeg(int32_t leg, double X, double Y);
// IP i leaves the table; the others keep their names and numbers.
void DeleteIpRecord(int32_t i);

// The section tool's two points as a station of kind RSN_KIND_SECTION from the
// first to the second, the IP table emptied. False when the station array
// cannot grow (nothing changed).
bool MakeSectionFromIpPair();
