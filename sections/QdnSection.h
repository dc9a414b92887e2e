#pragma once
// The section work record g_QdnSection, the buffer records are paged through,
// and the paging file of quick sections: g_QdnCount records of 7,200,256 bytes,
// section n at (n - 1) x 7,200,256, rewritten from scratch by whoever fills it.

#include "platform/base/Win32Types.h"
#include "sections/SectionRecords.h"

#include <cstdint>
#include <cstdio>

extern stQdnSection g_QdnSection;       // the current section
extern stQdnSection g_QdnPageBuffer;    // a record on its way to or from the paging file
extern int32_t g_QdnCount;              // records in the paging file
extern char g_QdnTempPath[MAX_PATH];    // the paging file, named by the main frame at start-up

// The right-side count of g_QdnSection: the number of profile points.
inline int32_t QdnPointCount() { return g_QdnSection.right.count; }

// Writes one whole record at the stream's position; false when not all bytes went.
bool WriteQdnPage(FILE* fp, const stQdnSection& record);
// Writes record n (1-based) at its place in a paging file made anew: the header
// and the used entries of each side (elements 0..count, and at least up to the
// right count, the lines of the record's text) where they are not all zero, the
// rest left as a hole that reads as zeros, and the record's last byte so that
// the file holds it whole.
bool WriteQdnPageSparse(FILE* fp, int32_t n, const stQdnSection& record);
// Reads record n (1-based) of the paging file into out; false when the file
// cannot be opened or holds no such record (out is then as it was).
bool ReadQdnPage(const char* path, int32_t n, stQdnSection* out);
