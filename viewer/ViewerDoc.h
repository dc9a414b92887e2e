#pragma once
// The viewer's document: the main program's document with two commands of its
// own, the start of the mesh-calculation program and the save of the viewer
// snapshot (".VEW"). Neither is on the viewer's menu; both are document
// commands that a tool bar or a partner can send.

#include "app/TerravaDoc.h"

constexpr UINT ID_START_MESH_PROGRAM = 32962;
constexpr UINT ID_SAVE_VIEWER_DATA = 33086;
constexpr char MESH_PROGRAM_CLASS[] = "KEZ_GRAVMEL";
constexpr char MESH_PROGRAM[] = "GRAVMEL.exe";

class CDunex_3DDoc : public CTerravaDoc {
    DECLARE_DYNCREATE(CDunex_3DDoc)
public:
    // The frame watches the folder of the set opened (CViewerMainFrame).
    BOOL OnOpenDocument(LPCSTR path) override;
    void OnStartMeshProgram();
    void OnSaveViewerData();

protected:
    DECLARE_MESSAGE_MAP()
};

// The message of a failed start of the mesh-calculation program (string id),
// 0 for none.
UINT MeshProgramStartMessage(int startResult);
