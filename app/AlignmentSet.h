#pragma once
// The alignment data set as the document opens and saves it: the ".ALG" file
// with its companions of the same base name (".RSN", ".YSO", ".RUT", ".ODN",
// ".JDN", ".QDN").

#include "platform/afx/Afx.h"

// Replaces the alignment by the set of the ".ALG" file at path: the alignment
// file is read and checked first, and a damaged or missing one changes nothing
// (0). Then the counts, the section data and the tool windows go, the alignment,
// station, curve-element, section and quick-section files are read (each says
// what is wrong with it), and the view is fitted to all data. 1 when read.
int LoadAlignmentSet(const char* path);

// Writes the alignment into the archive, then its companions beside the
// archive's file, in the archive's save set when it has one (each file not
// written is named in a message; the set then replaces nothing).
constexpr int ALG_SET_WRITTEN = -1;
constexpr int ALG_SET_NOT_WRITTEN = 0;        // the alignment file itself
constexpr int ALG_SET_COMPANION_FAILED = 1;   // the alignment file, but not every companion
int StoreAlignmentSet(CArchive& ar);
