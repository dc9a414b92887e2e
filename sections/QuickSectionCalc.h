#pragma once
// The computation of the quick sections: every route station's ground profile
// from the TIN, assembled into g_QdnPageBuffer and written as one sparse record
// per station to the paging file.

#include "platform/base/CString.h"

#include <cstdint>
#include <cstdio>
#include <functional>

struct stQdnSection;

// Whether the disk of the paging file g_QdnTempPath has room for records
// records; false with the message that says how much is missing in why. An
// unknown free space counts as room (the writes will tell).
bool QdnDiskHasRoom(int32_t records, CString* why);

// The quick sections of stations 1..stations written to fp in station order,
// stopping at the first write that fails; beforeStation(i) is called before
// station i.
struct stQdnWriteResult {
    int32_t written = 0;   // the last station written
    bool failed = false;   // a write failed
};
stQdnWriteResult WriteQuickSections(FILE* fp, int32_t stations, const std::function<void(int32_t)>& beforeStation);

// The height at the centre of a segment-mode record: the highest segment end
// within 0.001 of distance 0, else the end nearest 0 (the first of equals);
// QDN_NO_HEIGHT without segments.
double QdnCentreHeight(const stQdnSection& record);
