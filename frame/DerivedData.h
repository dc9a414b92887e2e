#pragma once
// Throwing away data sets that are derived from others, for the commands that
// clear data or change the data beneath them.

// No mesh remains.
void ClearMeshData();
// The main image and the background images go, with the elevation colouring.
void ClearBackgroundImage();
// The contours: the ".ct1" and ".ct2" files beside dataPath (when it is a real
// path), the work files and the switches.
void ClearContourData(const char* dataPath);
// The path whose companions are the data set's saved files: g_DataFilePath, or
// "" while the document's name is made up (a file beside it is another set's).
const char* SavedDataPath();
