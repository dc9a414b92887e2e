#pragma once
// The viewer distribution folder of the main document (app/ViewerFolder.h
// writes it), and the command's report of it.

#include "app/ViewerFolder.h"

// The folder for the main document (g_MainDoc), which saves the alignment set,
// with the display file of the main view.
stViewerFolderResult WriteViewerFolder(const stViewerFolderParts& parts);
// Writes the folder and reports it (failures listed); Yes opens it. False when
// the folder could not be created (said in a message; nothing written).
bool WriteViewerFolderAndReport(const stViewerFolderParts& parts);
