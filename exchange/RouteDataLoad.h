#pragma once
// An alignment taken from a LandXML file: the user picks one alignment in the
// file's content tree, the reader writes it as an alignment file into a private
// work folder, and that file is opened as the document's alignment or read as
// another route beside it.

#include "xml/LandXml.h"

#include <vector>

class CWnd;

constexpr int ROUTE_DATA_LOADED = 0;
constexpr int ROUTE_DATA_NO_MEMORY = 1;
constexpr int ROUTE_DATA_NOT_LOADED = 2;   // cancelled, or nothing could be converted (said so)

// The whole load from the file's path: the content tree offers alignments only,
// then ReadRouteDataItems. openAsDocument 1: the document's alignment, 0: another
// route. ROUTE_DATA_ results.
int ReadRouteDataFile(CWnd* owner, const char* pathCp932, int openAsDocument);

// The load of the items chosen in the tree: the first selected item must be an
// alignment; "File io error." when there is none or the reader wrote nothing.
int ReadRouteDataItems(const char* pathCp932, const std::vector<LandXmlImportItem>& items, int openAsDocument);
