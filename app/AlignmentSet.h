#pragma once
// The alignment data set as the document opens and saves it: the ".ALG" file
// with its companions of the same base name (".RSN", ".YSO", ".RUT", ".ODN",
// ".JDN", ".QDN").

#include "app/AlignmentCompanions.h"
#include "platform/afx/AfxFile.h"

#include <functional>

// Replaces the alignment by the set of the ".ALG" file at path: the alignment
// file is read and checked first, and a damaged or missing one changes nothing
// (0). Then the counts, the section data and the tool windows go, the alignment,
// station, curve-element, section and quick-section files are read (each says
// what is wrong with it), and the view is fitted to all data. 1 when read.
// A companion that is there but was not read (refused, or skipped for want of
// the stations or sections it hangs on) is noted as unread (DocFileShared.h).
int LoadAlignmentSet(const char* path);
// LoadAlignmentSet's read with what the windows do around it: closeWindows
// (the tool and section windows) before the new alignment is applied, showSet
// (the view fitted to all data and repainted, the lists refreshed) after it.
struct stAlignmentSetViews {
    std::function<void()> closeWindows;
    std::function<void()> showSet;
};
int LoadAlignmentSetWith(const char* path, const stAlignmentSetViews& views);

// Writes the alignment into the archive, then its companions beside the
// archive's file, in the archive's save set when it has one (each file not
// written is named in a message; the set then replaces nothing). A companion
// the open could not read is left as it is while its store is empty, and
// replaced only when the user agrees once it holds new data (ChooseCompanionSave):
// the stations for ".RSN", the IPs' curve elements for ".YSO", the sections for ".ODN" and
// ".RUT", the sections with the longitudinal line for ".JDN".
constexpr int ALG_SET_WRITTEN = -1;
constexpr int ALG_SET_NOT_WRITTEN = 0;        // the alignment file itself
constexpr int ALG_SET_COMPANION_FAILED = 1;   // the alignment file, but not every companion
int StoreAlignmentSet(CArchive& ar);

// The quick sections with the alignment they belong to under path's base name:
// ".QDN" (with quick sections), ".ALG", ".YSO" (with IPs) and ".RSN" (with
// stations), saved whole or not at all, with the companions the open could
// not read treated as StoreAlignmentSet treats them. True when saved.
bool SaveQuickSectionSet(const char* path);

// The alignment under path's base name, outside any data set: ".ALG", ".YSO"
// (with the IPs' curve elements) and ".RSN" (with stations), put in place
// together or not at all; a ".YSO" or ".RSN" there before that has nothing to
// hold now goes, so that it is never read with this alignment. False after the
// message naming the file not written.
bool WriteAlignmentFiles(const char* path);
