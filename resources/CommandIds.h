#pragma once
// Command ids of the main program's menus, bars and status-bar panes: what
// menus, accelerators, the frame's handlers and the features that post
// commands share.

#include "platform/base/WinConst.h"
#include "platform/base/Win32Types.h"

// Commands of the TIN menu.
constexpr UINT ID_TIN_CALC = 2399;
constexpr UINT ID_TIN_BAD_TRIANGLES = 2400;
constexpr UINT ID_TIN_RELEASE_HOLES = 2280;
constexpr UINT ID_TIN_INVERT_HOLES = 2279;
constexpr UINT ID_TIN_OUTLINE_INPUT = 2334;      // 外周指定
constexpr UINT ID_TIN_OUTLINE_CLEAR = 2330;      // 外周全消去
constexpr UINT ID_TIN_OUTLINE_DELETE = 2333;     // 外周部分消去
constexpr UINT ID_TIN_OUTLINE_MODIFY = 2332;     // 外周部分変更
constexpr UINT ID_TIN_EDIT = 2403;               // 三角網編集
constexpr UINT ID_TIN_PARTIAL_CALC = 2283;       // 三角網部分計算
constexpr UINT ID_TIN_HOLE_SET = 2282;           // 中抜登録
constexpr UINT ID_TIN_HOLE_DELETE = 2281;        // 中抜削除
constexpr UINT ID_TIN_AUTO_OUTLINE = 2331;       // 自動外周
constexpr UINT ID_TIN_RIDGE_VALLEY = 2401;       // 尾根・谷 補正
constexpr UINT ID_TIN_DELETE_UNUSED = 2406;      // 未使用点三角網削除
constexpr UINT ID_TIN_CROSSINGS = 2402;          // 三角網交差座標計算
constexpr UINT ID_TIN_WATER_DIVIDE = 2245;       // 分水嶺探索
constexpr UINT ID_TIN_WATER_RUN = 2270;          // 流水経路
constexpr UINT ID_TIN_VISIBLE_AREA = 2208;       // 可視領域計算
constexpr UINT ID_TIN_TOWER = 2396;              // 簡易弛度曲線
constexpr UINT ID_TIN_BREAKLINE = 2589;          // ブレークライン作成
constexpr UINT ID_FILE_BRIDGE_MERGE = 2390;      // ランダムデータ合成（橋梁トンネル用）
constexpr UINT ID_FILE_TUNNEL_PORTALS = 2393;    // トンネル開口部座標取得
constexpr UINT ID_FILE_RND_MERGE = 2368;         // ランダムデータ合成
constexpr UINT ID_BACK_DXF_DRAPE = 2262;         // DXFを三角網に乗せる
constexpr UINT ID_BACK_DXF_PICTURE = 2213;       // DXFを背景画像に変換
constexpr UINT ID_BACK_DXF_INFO = 2266;          // DXF座標情報
constexpr UINT ID_BACK_DXF_POS_SET = 2244;       // 背景DXFパラメータ設定
constexpr UINT ID_VIEWER_FOLDER = 2194;          // Vistola配布用データ作成
constexpr UINT ID_OPEN_VIEWER_DATA = 2195;       // Vistolaデータを開く
// Filter and title of the file dialogs that open and save viewer snapshots.
constexpr UINT ID_VIEW_GRID = 2340;              // 方眼表示
constexpr UINT ID_VIEW_LIGHT = 2297;             // 光源設定
constexpr UINT ID_MAIN_COLOR_SET = 2246;         // 色設定 (the colour window, mode 58)
// Outline and hole files of the file menu (MainFrmOutlineFiles.cpp).
constexpr UINT ID_FILE_OUTLINE_READ = 2335;
constexpr UINT ID_FILE_OUTLINE_SAVE = 2336;
constexpr UINT ID_FILE_HOLE_READ = 2277;
constexpr UINT ID_FILE_HOLE_SAVE = 2278;
// Commands of the view menu.
constexpr UINT ID_VIEW_WHOLE = 2423;
constexpr UINT ID_VIEW_PREVIOUS = 2239;
constexpr UINT ID_VIEW_ZOOM_RECT = 2425;         // 拡大
constexpr UINT ID_VIEW_ZOOM_IN = 2424;           // 定拡
constexpr UINT ID_VIEW_ZOOM_OUT = 2426;          // 縮小
constexpr UINT ID_VIEW_3D = 2227;                // 3D表示
constexpr UINT ID_VIEW_ROTATION_CENTRE = 167;    // 3D回転中心設定
// Its button's hover help while no centre is in use (no string-table entry).
constexpr UINT ID_VIEW_SIDE = 2475;              // 側面表示
constexpr UINT ID_VIEW_TILT_UP = 2224;           // 2224..2228: tilt and turn of the 3D view
constexpr UINT ID_VIEW_TILT_DOWN = 2225;
constexpr UINT ID_VIEW_ROTATE_LEFT = 2226;
constexpr UINT ID_VIEW_ROTATE_RIGHT = 2228;
constexpr UINT ID_VIEW_3D_RESET = 2229;          // 初期化
constexpr UINT ID_VIEW_TOP_BAR = ID_VIEW_TOOLBAR;
constexpr UINT ID_VIEW_BOTTOM_BAR = 2412;
constexpr UINT ID_VIEW_CATEGORY_BAR = 310;
constexpr UINT ID_SIDE_BAR_GEO = 2407;
constexpr UINT ID_SIDE_BAR_MESH = 2314;
constexpr UINT ID_SIDE_BAR_SECTION = 2257;
constexpr UINT ID_SIDE_BAR_SLICE = 2255;
constexpr UINT ID_SIDE_BAR_PLAN = 2343;
constexpr UINT ID_SIDE_BAR_OTHER = 2234;
constexpr UINT ID_VIEW_POINTS = 2363;            // ランダム点表示
constexpr UINT ID_VIEW_POINT_NAMES = 2348;
constexpr UINT ID_VIEW_ELEVATIONS = 2339;
constexpr UINT ID_VIEW_CONTOURS = 2338;
constexpr UINT ID_VIEW_TRIANGLES = 2299;
constexpr UINT ID_VIEW_MESH = 2347;
constexpr UINT ID_VIEW_MESH_ELEV = 2346;
constexpr UINT ID_VIEW_MESH_VOLUME = 2366;
constexpr UINT ID_VIEW_ALIGNMENT = 2364;
constexpr UINT ID_VIEW_IP_NAMES = 2341;
constexpr UINT ID_VIEW_SECTIONS = 2342;
constexpr UINT ID_VIEW_SLICE_CONTOURS = 2365;
constexpr UINT ID_VIEW_BACK_IMAGE = 2241;
constexpr UINT ID_VIEW_BACK_DXF = 2265;
constexpr UINT ID_VIEW_TEXT_FLAGS = 2391;
constexpr UINT ID_VIEW_UNDO = 164;
constexpr UINT ID_VIEW_REDO = 165;
// Commands this version offers in its menus but never enables (the two mesh
// drawing commands still run when they arrive another way).
constexpr UINT ID_TIN_PRECISE_VOLUME = 2398;     // 精密網体積計算
constexpr UINT ID_VIDEO_FIRST = 2272;            // 2272..2275: ビデオ鳥瞰, グラフ作図, 平面図作図
constexpr UINT ID_PLAN_DRAWING = 2275;
constexpr UINT ID_MESH_GRAPH = 2274;             // グラフ作図
constexpr UINT ID_MESH_DRAWING = 2311;           // メッシュ作図
constexpr UINT ID_DXF_SECTIONS = 2264;           // 背景DXFから横断データ取得
// Further menu commands.
constexpr UINT ID_RND_TEXT_EXPORT = 2481;        // ランダム点テキスト出力
constexpr UINT ID_CROSS_SECTIONS = 2181;         // 十字横断
constexpr UINT ID_XY_SWAP = 2221;                // 点編集 > XY反転
constexpr UINT ID_VIEW_POINT_COLORS = 2360;      // ランダム点カラー表示
constexpr UINT ID_VIEW_POINT_INTENSITY = 2361;   // ランダム点受光強度表示
constexpr UINT ID_VIEW_POINT_DEPTH_SORT = 2362;  // ランダム点順序補正
// The as-built entries and the message showcase.
constexpr UINT ID_AS_BUILT_EARTHWORK = 399;
constexpr UINT ID_AS_BUILT_PAVING = 412;
constexpr UINT ID_AS_BUILT_DREDGING = 413;
constexpr UINT ID_AS_BUILT_DENSITY = 419;
constexpr UINT ID_MESSAGE_SHOWCASE = 423;
// Drop-down menus of the bottom bar (MainFrmDropDowns.cpp).
constexpr UINT ID_DOT_SIZE_1 = 2203;             // 2203..2206: "1 dot" .. "4 dot"
constexpr UINT ID_DOT_SIZE_4 = 2206;
constexpr UINT ID_LABEL_SIZE_LARGEST = 2462;     // 2462..2465: 最大, 大, 中, 小
constexpr UINT ID_LABEL_SIZE_SMALL = 2465;
constexpr UINT ID_DECIMALS_0 = 2428;             // 2428..2431: 0 .. 3 桁
constexpr UINT ID_DECIMALS_3 = 2431;
// Commands of the elevation colouring (MainFrmColor.cpp).
constexpr UINT ID_VIEW_ELEV_COLOR = 2240;
constexpr UINT ID_FILE_SAVE_DISPLAY = 2260;
// Mode and tool-window commands (MainFrmModes.cpp).
constexpr UINT ID_POINT_ADD_TWO_POINTS = 2349;   // 2349..2355: the point-editing modes
constexpr UINT ID_POINT_ADD_FOUR_POINTS = 2350;
constexpr UINT ID_POINT_ADD_MOUSE = 2351;
constexpr UINT ID_POINT_ADD_OFFSET = 2352;
constexpr UINT ID_POINT_EDIT = 2353;
constexpr UINT ID_POINT_BATCH_EDIT = 2354;
constexpr UINT ID_POINT_VALIDITY = 2355;
constexpr UINT ID_POINT_ADD_PARALLEL = 2358;
constexpr UINT ID_BLOCK_SELECT = 2356;            // 有効・無効 領域編集
constexpr UINT ID_BLOCK_DELETE = 2357;            // 重複点削除 領域編集
constexpr UINT ID_MOVE_ROTATE = 2216;             // 移動・回転 (its menu is removed at start-up)
constexpr UINT ID_RASTER_TRACE = 2369;
constexpr UINT ID_POINT_LIST = 2371;
constexpr UINT ID_QUICK_SECTION = 2367;
constexpr UINT ID_VECTOR_CREATE = 2409;
constexpr UINT ID_CONTOUR_TOOL = 2247;
// スライス数量 (MainFrmSlices.cpp).
constexpr UINT ID_SLICE_AREA_LIST = 2237;
constexpr UINT ID_SLICE_VOLUME_CALC = 2248;
constexpr UINT ID_SLICE_VOLUME_LIST = 2249;
constexpr UINT ID_SLICE_AREA_INFO = 2250;
constexpr UINT ID_SLICE_AREA_CALC = 2252;
constexpr UINT ID_SLICE_TO_CONTOURS = 2253;
constexpr UINT ID_SLICE_USE = 2256;
constexpr UINT ID_TEXT_FLAGS = 2218;
constexpr UINT ID_WATER_SIMULATION = 2415;
constexpr UINT ID_ALL_VIEW = 2233;
constexpr UINT ID_TUNNEL = 2408;
constexpr UINT ID_SOLAR_PANEL = 2478;
constexpr UINT ID_MAIN_POINT_LIST = 405;
constexpr UINT ID_REVERSE_STAKES = 421;
constexpr UINT ID_SECTION_SHIFT = 2324;

// Commands of the alignment files (ファイル > 縦横断, 縦横断データ外部出力).
constexpr UINT ID_ROUTE_READ = 2268;
constexpr UINT ID_ROUTE_READ_OTHER = 2375;
constexpr UINT ID_ROUTE_CLEAR_OTHER = 2374;
constexpr UINT ID_ROUTE_SIMA_READ = 2381;
constexpr UINT ID_ROUTE_SIMA_WRITE = 2285;
constexpr UINT ID_JDN_SIMA_WRITE = 2293;
constexpr UINT ID_ODN_SIMA_WRITE = 2325;
constexpr UINT ID_CURVE_ELEMENT_TEXT = 2421;
constexpr UINT ID_STATION_TEXT = 2382;
constexpr UINT ID_JODN_RND_WRITE = 2294;
// The alignment's windows (MainFrmRoute.cpp).
constexpr UINT ID_STATION_CALC = 2376;
constexpr UINT ID_STATION_LIST = 2379;
constexpr UINT ID_PLUS_STATIONS = 2345;
constexpr UINT ID_IP_LIST = 2289;
constexpr UINT ID_STATION_EDIT = 2378;
constexpr UINT ID_STATION_DELETE = 2377;
constexpr UINT ID_IP_SET = 2290;
constexpr UINT ID_IP_INSERT = 2288;
constexpr UINT ID_IP_EDIT = 2287;
constexpr UINT ID_IP_DELETE = 2286;
constexpr UINT ID_SECTION_SET = 2380;
constexpr UINT ID_CURVE_ELEMENT_LIST = 2420;
// Section calculations along the alignment (MainFrmSections.cpp).
constexpr UINT ID_JODN_CALC = 2405;
constexpr UINT ID_CONTOUR_SECTIONS = 2251;
constexpr UINT ID_CROSS_SECTION_WINDOW = 2321;
constexpr UINT ID_PROFILE_WINDOW = 2291;
// Point filters (MainFrmFilters.cpp).
constexpr UINT ID_DUPLICATE_CHECK = 2337;
constexpr UINT ID_FLAT_POINTS = 2404;
constexpr UINT ID_LINE_NUMBERS = 2298;
// Settings commands (MainFrmSettings.cpp).
constexpr UINT ID_SETTINGS = 2385;
constexpr UINT ID_SCREEN_INFO = 2410;
constexpr UINT ID_VIEW_LAT_LONG = 2214;
// Background image commands (MainFrmImage.cpp).
constexpr UINT ID_BACK_IMAGE_SELECT = 2242;
constexpr UINT ID_BACK_DXF_SELECT = 2263;
// Map imports (MainFrmMapImport.cpp).
constexpr UINT ID_HTF_IMPORT = 2284;
constexpr UINT ID_GSI_XML_IMPORT = 2418;
constexpr UINT ID_GSI_DEM_IMPORT = 2417;
constexpr UINT ID_TS_AS_BUILT_IMPORT = 409;      // as-built XML: points and alignments
constexpr UINT ID_ROAD_GM_IMPORT = 2373;         // RoadGM XML or GPX as the alignment
constexpr UINT ID_GSI_DEM_FILE_IMPORT = 2196;   // one DEM file, then outline and TIN (not in the menu)
constexpr UINT ID_NUMERIC_MAP_READ = 2259;
constexpr UINT ID_BACK_IMAGE_SAVE = 2211;
constexpr UINT ID_BACK_IMAGE_PLACE = 2243;
constexpr UINT ID_POINT_COLOR_IMAGE = 2217;
constexpr UINT ID_MAP_TILES_SHOW = 169;
constexpr UINT ID_MAP_TILES_TO_IMAGE = 170;
constexpr UINT ID_MAP_TILES_RESET = 171;
// Sibling programs (MainFrmTools.cpp).
constexpr UINT ID_SECTION_TEXT_EDIT = 2322;
constexpr UINT ID_DRAW_LONG_SECTION = 2292;
constexpr UINT ID_DRAW_CROSS_SECTION = 2323;
constexpr UINT ID_PLAN_LONGITUDINAL = 2295;
constexpr UINT ID_PLAN_WIDENING = 2296;
constexpr UINT ID_PLAN_TEMPLATES = 2383;
constexpr UINT ID_PLAN_CROSS_SECTION = 2315;
constexpr UINT ID_TOOL_COORD_CONVERT = 2422;
constexpr UINT ID_TOOL_TIN_CONVERT = 2267;
constexpr UINT ID_TOOL_DATA_CLEANER = 2258;
constexpr UINT ID_TOOL_CHANGE_OUTPUT = 2370;
constexpr UINT ID_TOOL_XYZ_MESH = 2419;
constexpr UINT ID_FILE_CLEAR_DATA = 2210;        // データクリアー
constexpr UINT ID_FILE_SAVE_PICTURE = 2209;      // ビットマップで保存
constexpr UINT ID_BIRDS_EYE_START = 2231;        // 鳥瞰図 > 起動・終了
constexpr UINT ID_BIRDS_EYE_AUTO = 2230;         // 鳥瞰図 > 3D自動更新
constexpr UINT ID_CONTOUR_PLOT = 2344;           // 作図 > 等高線作図
// Status-bar indicators (MainFrmStatus.cpp).
constexpr UINT ID_PANE_X = 104;
constexpr UINT ID_PANE_Y = 105;
constexpr UINT ID_PANE_DISTANCE = 106;
constexpr UINT ID_PANE_DIRECTION = 107;
constexpr UINT ID_PANE_WIDTH = 109;
constexpr UINT ID_PANE_HEIGHT = 110;
constexpr UINT ID_PANE_POINTS = 111;
// Display switches of the contour tools.
constexpr UINT ID_VIEW_SIMPLE_CONTOURS = 2359;
constexpr UINT ID_VIEW_SLOPE_LINES = 2388;
// Mesh files (ファイル > メッシュ).
// Point import (ファイル > 外部データ 読込, MainFrmImport.cpp).
constexpr UINT ID_DATA_IMPORT = 2394;
constexpr UINT ID_LANDXML_IMPORT = 422;        // ファイル > Land XML読込
constexpr UINT ID_LAS_EXPORT = 406;            // ランダムデータ外部出力 > LAS 形式 (las,laz) 出力
// Surface exports (ランダムデータ外部出力, MainFrmExport.cpp).
constexpr UINT ID_OBJ_EXPORT = 375;
constexpr UINT ID_STL_EXPORT = 381;
constexpr UINT ID_LANDXML_EXPORT = 389;
constexpr UINT ID_DIRECTX_EXPORT = 403;
constexpr UINT ID_TRACE_MASTER_EXPORT = 2397;
constexpr UINT ID_DXF3D_EXPORT = 2261;         // ランダムデータ外部出力 > 3D-DXF出力
constexpr UINT ID_SIMA_EXPORT = 2387;          // ランダムデータ外部出力 > SIMA出力
constexpr UINT ID_SUNMAP_EXPORT = 2389;        // ランダムデータ外部出力 > SUNMAP出力
constexpr UINT ID_TIN_TEXT_EXPORT = 2392;      // ランダムデータ外部出力 > 三角網座標テキスト出力
constexpr UINT ID_MESH_TEXT_EXPORT = 2310;     // メッシュ > メッシュ標高テキスト出力
constexpr UINT ID_MESH_FILE_OPEN = 2306;
constexpr UINT ID_MESH_FILE_SAVE = 2312;
constexpr UINT ID_MESH_VOLUME_OPEN = 2414;
constexpr UINT ID_MESH_CLIPBOARD = 2307;        // メッシュ標高クリップボード出力 (with a mesh)
constexpr UINT ID_MESH_RANDOM_POINTS = 2308;    // メッシュ標高ランダム出力 (with a mesh)
constexpr UINT ID_MESH_LATTICE_POINTS = 2309;   // 三角形配列ランダム出力 (a mesh and a TIN)
constexpr UINT ID_MESH_VOLUME_TABLE = 2215;     // メッシュ土量クリップボード出力 (always)
constexpr UINT ID_MESH_TEXT_IMPORT = 2303;      // メッシュテキスト 読込 (always)
constexpr UINT ID_MESH_VOLUME_CALC = 2317;
constexpr UINT ID_DORYO_CALC = 2326;            // 土量計算 (always)
constexpr UINT ID_DORYO_LIST = 2327;            // 土量一覧 (after a calculation)
constexpr UINT ID_MESH_FRAME_MODE = 2313;       // メッシュエリア登録 (points loaded)
constexpr UINT ID_MESH_AREA_MODE = 2300;        // メッシュエリア編集 (a mesh)
constexpr UINT ID_MESH_NODE_MODE = 2304;        // メッシュ標高編集 (mesh elevations computed)
constexpr UINT ID_MESH_ELEVATIONS = 2301;       // メッシュ標高計算 (a mesh and a TIN or contours)
constexpr UINT ID_MESH_SECTIONS = 2305;         // メッシュ縦横断計算 (a mesh with elevations, a TIN or contours)      // メッシュ平均標高土量計算 (with a mesh)
constexpr UINT ID_MESH_HEIGHT_CALC = 2276;      // 任意座標標高計算 (always available)
constexpr UINT ID_TIN_VOLUME_DATUM = 2413;      // 体積計算 against a datum level (with a TIN)
