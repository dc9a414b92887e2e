// The mesh state shared by all mesh code.

#include "MeshModel.h"

stMeshPlanEntry g_MeshPlanList[MESH_PLAN_LIST_SIZE + 1];
int32_t g_MeshPlanListCount = 0;
int32_t g_MeshCellCount = 0;

int32_t g_MeshValid = 0;
int32_t g_MeshElevValid = 0;
int32_t g_MeshPlanValid = 0;
int32_t g_MeshVolumeValid = 0;
int32_t g_MeshVolumeMethod = 0;
int32_t g_ShowMesh = 0;
int32_t g_ShowMeshElev = 0;
int32_t g_ShowMeshVolume = 0;
double g_MeshOriginX = 0.0, g_MeshOriginY = 0.0;
double g_MeshRotation = 0.0;
double g_MeshLength = 0.0, g_MeshWidth = 0.0;

char g_MeshFileName[MESH_NAME_BYTES];
char g_MeshVolFileName[MESH_NAME_BYTES];
