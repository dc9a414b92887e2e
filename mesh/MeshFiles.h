#pragma once
// The mesh files on the document's mesh: the mesh file ".MSH" with its
// calculation-area companion ".MBO", the mesh read as plan data of the current
// mesh, and the mesh volume file ".MVO" handed to the plotting program; with the
// file dialogs around them. The layouts are in mesh/MeshText.h.
//
// Every reader reads and checks the whole file (and a mesh file's companion)
// before it changes anything: a file that cannot be opened (missing, a folder, a
// FIFO), is too long, or is refused (see MeshText.h), is named in a message and
// the mesh stays as it was. A file that cannot be written is named in a message
// too.

#include <cstdint>
#include <cstdio>

class CSaveSet;

// The longest mesh files the readers take (see ReadTextFile): some 6 million
// nodes, 5 million volume nodes, and an area of at most 31 points.
constexpr int64_t MSH_FILE_MAX_BYTES = int64_t{256} << 20;
constexpr int64_t MVO_FILE_MAX_BYTES = int64_t{512} << 20;
constexpr int64_t MBO_FILE_MAX_BYTES = int64_t{1} << 20;
// Tests put the longest mesh and volume files in place of the two above (0
// gives each back), to see files past them without hundreds of megabytes.
void SetMeshFileLimitsForTesting(int64_t mshBytes, int64_t mvoBytes);

// The mesh file (only the header unless current elevations exist) and the
// companion, which is deleted when there is no calculation area. True when the
// mesh file was written.
bool WriteMeshFile(const char* path);
// The same files joined to set, for the caller to commit with files of its own;
// false after the message (the set failed).
bool WriteMeshFile(CSaveSet& set, const char* path);
// Reads a mesh file and its companion into the current mesh: the header's values
// (a missing one keeps the mesh's), with elevations the nodes (PlanZ = Z, plan
// flags 0, no volumes) and the OUTLINE array; the area when a companion exists.
// The plan data are emptied. True when read.
bool ReadMeshFile(const char* path);
// Reads a mesh file of the same grid as plan data: it must have elevations and
// the current mesh's origin (0.01 on both axes), rotation (0.01), pitches (0.01)
// and counts, and not be in the plan list already (the message names the last
// check that failed, or the repeat); then it gets the next plan list entry, its
// nodes with a flag get PlanZ, and its OUTLINE becomes a PLANLINE polyline. True
// when read.
bool ReadPlanMeshFile(const char* path);
// The mesh volume file, when a frame, current elevations and volumes exist and
// they are no area run's areas (else nothing); volumes one per node are marked
// (MVO_NODE_VOLUMES_MARK). g_MeshVolFileName names it. True when written.
bool WriteMvoFile(const char* path);
// Reads an open mesh volume file and closes it, its volumes one per node when the
// file is marked so, else per cell: 1 when the caller shall redraw (the
// file was read, or it held no elevations and the notice was shown), 0 when it was
// refused or the node array cannot hold it.
int32_t ReadMvoStream(const char* path, FILE* fp);

// The open dialog of mesh files, then ReadMeshFile and a view fitted to the data;
// 1 when a file was chosen and read, 0 when cancelled or refused.
int32_t OpenMeshFileDialog();
// The save dialog of mesh files (starting with g_MeshFileName), then WriteMeshFile;
// true when the file was written.
bool SaveMeshFileDialog();
// The open dialog of plan mesh files, then ReadPlanMeshFile and a redraw.
void OpenPlanMeshFileDialog();
// Says "土量計算されていません" unless the volumes exist, and that an area run's
// areas cannot be saved (the file would give them as fills); else the save dialog of
// mesh volume files (the mesh file's name with ".MVO"), then WriteMvoFile. True
// when the file was written.
bool SaveMvoFileDialog();
// The open dialog of mesh volume files, the file opened as text and read; the view
// fitted to the data when it was read. 1 when read.
int32_t OpenMvoFileDialog();
