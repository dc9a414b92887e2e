#pragma once
// The import kinds in one table: the place of each in the kind list, its
// caption and file filter, how its files are chosen, the options that apply to
// it and the reader that reads one of its files. The import dialog and the
// import worker both go by it; kinds outside it (the fixed-column layouts, the
// viewer's own readers) get the text reader and the general options.

#include "exchange/PointImport.h"

#include <cstdint>
#include <span>
#include <vector>

struct LandXmlImportItem;

// Loads the items chosen from a LandXML file's content tree into the document
// (the windows' load, LandXmlLoad.h): 0 done, 2 failed.
using LandXmlLoader = int (*)(const char* path, const std::vector<LandXmlImportItem>& items, bool skipHiddenTin);

// What a reader gets beside the path of one file.
struct stImportReadCall {
    const stImportOptions& options;
    const std::vector<stColumnItem>& columns;            // of the custom layout
    bool fixedLayout;                                     // the custom layout is one of the fixed ones
    const std::vector<LandXmlImportItem>& landXmlItems;   // chosen from the LandXML content tree
    bool skipHiddenTin;
    std::vector<CString>* readFiles;                      // the LAS lines of the files read
    const char* caption;                                  // the label of the progress text
    LandXmlLoader loadLandXml;                            // null: a LandXML file is not read
};
using ImportReader = int (*)(const char* path, const stImportReadCall& call, stImportFileReport* report);

struct stImportKindInfo {
    int32_t kind;
    const char* caption;              // its line in the kind list
    const char* filterNames[2];       // descriptions of the filter pairs of string 5307 it offers
    const char* ownFilter;            // a filter pair of its own
    ImportReader read;                // null: its files are not read into the points
    bool multiSelect;                 // several files at once
    bool firstFileOnly;               // one document per import: only the first file is read
    bool swapXY;                      // the X-Y swap applies
    bool roundCm;                     // the centimetre rounding applies
    bool intensityLimit;              // the intensity limit applies
    bool general;                     // the zero-height, plot-mode and added-error options apply
    bool skipHiddenTin;               // the hidden-surface tick applies
    bool textLayout;                  // the kind list shows its columns; the file choice tells the layout first
    bool columnLayout;                // the custom layout dialog follows the file choice
    bool contentTree;                 // the LandXML content tree follows the file choice
};

// The table in the order of the kind list.
std::span<const stImportKindInfo> ImportKindTable();
// The entry of kind; a kind outside the table gets the entry of kind -1: the
// text reader, several files, no caption or filter of its own and only the
// general options.
const stImportKindInfo& ImportKindInfo(int32_t kind);
// The file filter of a kind: its own pairs, then all files.
CString ImportKindFilter(int32_t kind);
