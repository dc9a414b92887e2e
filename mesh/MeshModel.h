#pragma once
// Mesh records and the mesh state shared by all mesh code: node cells, outline
// crossings, the plan data list, the validity flags and the file names. The
// moveable arrays themselves are in app/DataStore.h.

#include <cstdint>

constexpr int MESH_CELL_BYTES = 128;        // record size of g_MeshCellsMem and g_MeshOdnMem
constexpr int MESH_OUTLINE_BYTES = 72;      // record size of the two outline arrays
constexpr int MESH_PLAN_LIST_SIZE = 1000;   // entries of g_MeshPlanList (1-based)
constexpr int MESH_NAME_BYTES = 260;

// One mesh node with the results of the cell it starts.
struct stMeshCell {
    double X, Y;              // node position
    double CentreX, CentreY;  // centre of the node's cell
    double Z;                 // current elevation
    double PlanZ;             // plan elevation (= Z where none was obtained)
    double AvgZ, AvgPlanZ;    // cell averages
    double Cut, Fill;         // cell volumes, or row and column totals
    int32_t Col, Row;
    int32_t ZFlag;            // 1: current elevation obtained
    int32_t PlanFlag;         // non-zero: plan elevation obtained
    uint8_t spare[32];        // fills the record to the size of the store
};
static_assert(sizeof(stMeshCell) == MESH_CELL_BYTES);

// One point of the mesh OUTLINE or PLANLINE array.
struct stMeshOutlinePt {
    double X, Y;
    double Z;                 // elevation interpolated along the outline
    double PlanZ;
    double Dist;              // a crossing's distance from the start of its segment
    int32_t Col, Row;         // negated for a crossing with a grid line
    int32_t Kind;             // vertex: 1 outside, 2 inside, 3 on the area boundary; crossing: 0
    uint8_t spare[20];        // fills the record to the size of the store
};
static_assert(sizeof(stMeshOutlinePt) == MESH_OUTLINE_BYTES);

// One plan data entry of the mesh volume calculation.
struct stMeshPlanEntry {
    char Name[MESH_NAME_BYTES];
    int32_t First, Last;      // its polyline in the PLANLINE array; Last 0 = none
    int32_t Number;           // number written after PLANLINE in the volume file
};

extern stMeshPlanEntry g_MeshPlanList[MESH_PLAN_LIST_SIZE + 1];
extern int32_t g_MeshPlanListCount;
extern int32_t g_MeshCellCount;             // columns x rows

extern int32_t g_MeshValid;                 // a mesh frame is defined
extern int32_t g_MeshElevValid;             // current elevations computed
extern int32_t g_MeshPlanValid;             // plan elevations computed
extern int32_t g_MeshVolumeValid;           // cell volumes computed
extern int32_t g_MeshVolumeMethod;          // 0 four-point average, 1 one-point, 2 four-point prism
extern int32_t g_ShowMesh;                  // the mesh layer is drawn
extern int32_t g_ShowMeshElev;              // mesh elevations are labelled
extern int32_t g_ShowMeshVolume;            // mesh cell volumes are labelled

// The mesh frame: a rectangle of length L along the direction rotated by the
// angle (degrees) and width W across it, from the origin node.
extern double g_MeshOriginX, g_MeshOriginY;
extern double g_MeshRotation;
extern double g_MeshLength, g_MeshWidth;

extern char g_MeshFileName[MESH_NAME_BYTES];     // last mesh file read
extern char g_MeshVolFileName[MESH_NAME_BYTES];  // last mesh volume file written

constexpr const char* MESH_DEFAULT_FILE_NAME = "no_name.msh";
constexpr const char* MESH_DEFAULT_VOL_FILE_NAME = "no_name.mvo";
