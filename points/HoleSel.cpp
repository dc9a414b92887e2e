/*
 * Sorts TIN triangles into kinds of ground by their corner points' names, and marks those of the
 * ticked kinds as holes by making the point numbers in their line records negative. SetHoleSigns
 * walks the shared line table, has TriangleKind judge each line's right-hand triangle through
 * PointClassOfName, and changes signs where m_Ground holds a tick for that kind. Point numbers
 * therefore carry a sign here and go through TriPoint before they index the point array. CHoleSel
 * is a separate dialog that starts with the contour choice.
 */
#include "points/HoleSel.h"

#include "app/DataStore.h"
#include "app/TerravaView.h"
#include "tin/TinUi.h"

#include <algorithm>

CHoleSet* g_HoleSetDlg = nullptr;

namespace {

constexpr int IDC_HOLE_CONTOUR = 1666, IDC_HOLE_AREA_VOLUME = 1699, IDC_HOLE_TIN_DELETE = 1637;
constexpr int IDC_HOLE_OK = 1065;
constexpr int IDC_GROUND_EXISTING = 1118, IDC_GROUND_PLAN = 1133, IDC_GROUND_SLOPE = 1129;
constexpr int IDC_GROUND_WATER = 1147, IDC_GROUND_BUILDING = 1108;
constexpr int IDC_HOLE_REGISTER = 1068, IDC_HOLE_RELEASE = 1062, IDC_HOLE_CLOSE = 1063;
constexpr int HOLE_SET_TEMPLATE = 2021;

constexpr int32_t CLASS_NONE = 0, CLASS_C = 1, CLASS_F = 2, CLASS_N = 3, CLASS_W = 4, CLASS_H = 5;

int32_t ClassOf(const stRndPoint* points, int32_t v) { return PointClassOfName(points[TriPoint(v)].name); }

// Guards the indexing in ClassOf: TriangleKind may only be given a line whose start, end and right
// all pass this.
bool IsPointNumber(int32_t v) { return v != TRI_NO_SIDE && TriPoint(v) >= 1 && TriPoint(v) <= g_RndCount; }

} // namespace

// ---- CHoleSel ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CHoleSel, CDialogEx)
    ON_BN_CLICKED(IDC_HOLE_CONTOUR, OnContour)
    ON_BN_CLICKED(IDC_HOLE_AREA_VOLUME, OnAreaVolume)
    ON_BN_CLICKED(IDC_HOLE_TIN_DELETE, OnTinDelete)
    ON_BN_CLICKED(IDC_HOLE_OK, OnOkButton)
END_MESSAGE_MAP()

CHoleSel::CHoleSel(CWnd* parent) : CDialogEx(2033, parent) {}

BOOL CHoleSel::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_Kind = HOLE_KIND_CONTOUR;
    CheckDlgButton(IDC_HOLE_CONTOUR, BST_CHECKED);
    return TRUE;
}

// ---- Kinds of ground ----------------------------------------------------------------------

int32_t PointClassOfName(const char* name)
{
    // Only the first two characters count and case matters: "_C12" gives CLASS_C, "_c" gives
    // CLASS_NONE. A lone "_" reads the terminator and ends in the default.
    if (name[0] != '_') return CLASS_NONE;
    switch (name[1]) {
    case 'C': return CLASS_C;
    case 'F': return CLASS_F;
    case 'N': return CLASS_N;
    case 'W': return CLASS_W;
    case 'H': return CLASS_H;
    default: return CLASS_NONE;
    }
}

// One corner without a class makes the triangle Existing, whatever the other two are. Three F
// corners make it Plan.
TriangleGround TriangleKind(const stRndPoint* points, const stTriLine& line)
{
    const int32_t cs = ClassOf(points, line.start), ce = ClassOf(points, line.end), cr = ClassOf(points, line.right);
    if (cs == CLASS_F) {
        if (ce == CLASS_F && cr == CLASS_F) return TriangleGround::Plan;
        if (ce == CLASS_F ? cr == CLASS_NONE : (ce == CLASS_NONE || cr == CLASS_NONE)) return TriangleGround::Existing;
    } else if (cs == CLASS_NONE || ce == CLASS_NONE || cr == CLASS_NONE) {
        return TriangleGround::Existing;
    }
    const int32_t corners[3] = {cs, ce, cr};
    auto any = [&](int32_t c) { return std::find(corners, corners + 3, c) != corners + 3; };
    // The order of these tests settles mixed corners: C wins over H, and H over W, so F, H, W
    // gives Building. What remains has only F and N corners, such as F, F, N, and is Slope.
    if (any(CLASS_C)) return TriangleGround::Plan;
    if (any(CLASS_H)) return TriangleGround::Building;
    if (any(CLASS_W)) return TriangleGround::Water;
    return TriangleGround::Slope;
}

// ---- CHoleSet ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CHoleSet, CDialogEx)
    ON_BN_CLICKED(IDC_GROUND_EXISTING, OnExisting)
    ON_BN_CLICKED(IDC_GROUND_PLAN, OnPlan)
    ON_BN_CLICKED(IDC_GROUND_SLOPE, OnSlope)
    ON_BN_CLICKED(IDC_GROUND_WATER, OnWater)
    ON_BN_CLICKED(IDC_GROUND_BUILDING, OnBuilding)
    ON_BN_CLICKED(IDC_HOLE_REGISTER, OnRegister)
    ON_BN_CLICKED(IDC_HOLE_RELEASE, OnRelease)
    ON_BN_CLICKED(IDC_HOLE_CLOSE, OnCloseButton)
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CHoleSet::CHoleSet()
{
    g_HoleSetDlg = this;
    m_Ground[static_cast<int>(TriangleGround::Existing)] = 0;
    m_Ground[static_cast<int>(TriangleGround::Slope)] = 0;
    m_Ground[static_cast<int>(TriangleGround::Building)] = 0;
    // Create runs OnInitDialog before it returns, and that sets every entry of m_Ground again.
    Create(HOLE_SET_TEMPLATE, nullptr);
}

CHoleSet::~CHoleSet()
{
    if (g_HoleSetDlg == this) g_HoleSetDlg = nullptr;
}

BOOL CHoleSet::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // Indexed by the value of TriangleGround, so the order must match that enum.
    static const int kBoxes[HOLE_GROUND_KINDS] = {IDC_GROUND_EXISTING, IDC_GROUND_PLAN, IDC_GROUND_SLOPE,
                                                  IDC_GROUND_WATER, IDC_GROUND_BUILDING};
    for (int g = 0; g < HOLE_GROUND_KINDS; ++g) {
        m_Ground[g] = g == static_cast<int>(TriangleGround::Existing) ? 0 : 1;
        CheckDlgButton(kBoxes[g], m_Ground[g] ? BST_CHECKED : BST_UNCHECKED);
    }
    return TRUE;
}

void CHoleSet::OnClose() { DestroyWindow(); }

// The object frees itself once its window is gone, so it must be created with new and not be used
// after DestroyWindow.
void CHoleSet::PostNcDestroy()
{
    g_HoleSetDlg = nullptr;
    delete this;
}

void CHoleSet::SetHoleSigns(bool hole)
{
    for (int32_t i = 1; i <= g_TriLineCount; ++i) {
        stTriLine& l = g_TriLines[i];
        if (!IsPointNumber(l.start) || !IsPointNumber(l.end) || !IsPointNumber(l.right)) continue;
        if (!m_Ground[static_cast<int>(TriangleKind(g_RndPoints, l))]) continue;
        // The sign is put on the bare number, so repeating a call changes nothing: 12 becomes -12
        // and stays -12, and hole = false brings back 12.
        const int32_t sign = hole ? -1 : 1;
        l.start = sign * TriPoint(l.start);
        l.end = sign * TriPoint(l.end);
        l.right = sign * TriPoint(l.right);
        // TRI_NO_SIDE must stay as it is, or the missing side would read as a point number.
        if (l.left != TRI_NO_SIDE) l.left = sign * TriPoint(l.left);
    }
    RedrawMainViewFull();
}
