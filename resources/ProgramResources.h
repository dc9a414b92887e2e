#pragma once
// Registration of the resources (strings, dialog templates, menus, icons) of the two
// programs. Each program calls its own at start-up; tests call what they need.

void RegisterStringTable();
void RegisterDialogTemplates();
// The dialogs of the elevation colouring (RegisterDialogTemplates calls it).
void RegisterElevColorDialogTemplates();
// The contour tools' dialogs (part of RegisterDialogTemplates).
void RegisterContourDialogTemplates();
// Dialog templates of the slice quantities (SliceDialogs.cpp).
void RegisterSliceDialogTemplates();
// Dialog templates of the section calculations (SectionCalcDialogs.cpp).
void RegisterSectionCalcDialogTemplates();
// The section windows' dialogs and pop-up menu (SectionWindowDialogs.cpp).
void RegisterSectionWindowResources();
// The dialogs of the point tools (RegisterDialogTemplates calls it).
void RegisterPointDialogTemplates();
// The point list and the batch point edit (RegisterDialogTemplates calls it).
void RegisterPointListDialogTemplates();
// The dialogs of the point filters and line codes (RegisterDialogTemplates calls it).
void RegisterFilterDialogTemplates();
// The preferences, the small frame dialogs and the showcase (RegisterDialogTemplates calls it).
void RegisterSettingsDialogTemplates();
// The point import dialogs (RegisterDialogTemplates calls it).
void RegisterExchangeDialogTemplates();
// The mesh and volume dialogs: heights at listed coordinates (127), volume against a datum (2118).
void RegisterMeshDialogTemplates();
// Engineering tools (ToolDialogs.cpp).
void RegisterToolDialogTemplates();
// The background-image tools: visible-area window (RasterToolDialogs.cpp).
void RegisterRasterToolDialogTemplates();
// Dialog templates of the alignment windows (RouteDialogs.cpp).
void RegisterRouteDialogTemplates();
// The background image dialogs: list (1991), placement (1988), point-colour image (2092).
void RegisterBackImageDialogTemplates();
// The digital mapping code table (text 407) and its choice dialog (2591).
void RegisterMapCodeResources();
void RegisterMenus();
// The drop-down menus of the bar buttons.
void RegisterBarMenus();
// The icon set (rendered at build time from resources/icons).
void RegisterProgramIcons();
void RegisterTerravaResources();
// The viewer's menu 157 and version box 219 (RegisterVistolaResources calls it last).
void RegisterViewerResources();
// The viewer's own tool dialogs (RegisterVistolaResources calls it).
void RegisterViewerToolDialogs();
// The viewer's coordinate-input (157) and two-point section (174) dialogs (RegisterViewerResources calls it).
void RegisterViewerDialogTemplates();
void RegisterVistolaResources();
