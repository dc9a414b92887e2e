#include "points/FlatPoints.h"

#include "app/DataStore.h"
#include "app/MemVector.h"
#include "app/StartValues.h"
#include "points/FilterResults.h"
#include "app/UnsavedParts.h"
#include "app/ViewRequests.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr int IDD_FLAT_DEL = 2029;
constexpr int IDC_RUN = 1291;
constexpr int IDC_RESTORE = 1288;
constexpr int IDC_ANGLE = 1314;
constexpr UINT IDI_RUN = 372, IDI_RESTORE = 385, IDI_CLOSE = 373;
constexpr double ICON_UNITS = 16;
constexpr double ANGLE_STEP = 0.1;
constexpr int ANGLE_DIGITS = 3;
constexpr UINT IDS_CAPTION = 5767;            // "平坦点削除"
constexpr UINT IDS_CAPTION_COUNT = 5768;      // "平坦点削除 %s 点削除"
constexpr int16_t FLAG_INVALID = 1;

struct Vec3 {
    double x, y, z;
};

Vec3 Minus(const stRndPoint& a, const stRndPoint& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }

// Unit normal of the triangle (p1, p2, p3): (p3 - p1) x (p2 - p1), normalised.
Vec3 UnitNormal(const stRndPoint& p1, const stRndPoint& p2, const stRndPoint& p3)
{
    const Vec3 u = Minus(p2, p1), v = Minus(p3, p1);
    const Vec3 n{v.y * u.z - v.z * u.y, v.z * u.x - v.x * u.z, v.x * u.y - v.y * u.x};
    const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    return {n.x / len, n.y / len, n.z / len};
}

double Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Whether every normal lies within the angle of cosine cosA of reference.
bool WithinAngleOf(const std::vector<Vec3>& normals, const Vec3& reference, double cosA)
{
    double g = 1.0;
    for (const Vec3& v : normals) g = std::min(g, Dot(v, reference));
    return cosA < g;
}

// The TIN lines by point: for every point the lines that start at it and,
// apart, those that end at it, each in line order (offsets into one array).
struct stLinesByPoint {
    CMemVector startOffset{sizeof(int32_t)}, startLines{sizeof(int32_t)};
    CMemVector endOffset{sizeof(int32_t)}, endLines{sizeof(int32_t)};

    bool Build(int32_t points, int32_t lines)
    {
        if (!startOffset.Resize(sizeof(int32_t), static_cast<uint64_t>(points) + 2) ||
            !endOffset.Resize(sizeof(int32_t), static_cast<uint64_t>(points) + 2) ||
            !startLines.Resize(sizeof(int32_t), static_cast<uint64_t>(lines) + 1) ||
            !endLines.Resize(sizeof(int32_t), static_cast<uint64_t>(lines) + 1))
            return false;
        Fill(startOffset.Records<int32_t>(), startLines.Records<int32_t>(), points, lines, true);
        Fill(endOffset.Records<int32_t>(), endLines.Records<int32_t>(), points, lines, false);
        return true;
    }

    static void Fill(int32_t* offset, int32_t* list, int32_t points, int32_t lines, bool byStart)
    {
        auto pointOf = [byStart](const stTriLine& l) { return TriPoint(byStart ? l.start : l.end); };
        for (int32_t i = 1; i <= lines; ++i) {
            const int32_t p = pointOf(g_TriLines[i]);
            if (p >= 1 && p <= points) ++offset[p + 1];
        }
        for (int32_t p = 1; p <= points; ++p) offset[p + 1] += offset[p];
        std::vector<int32_t> next(offset, offset + points + 2);
        for (int32_t i = 1; i <= lines; ++i) {
            const int32_t p = pointOf(g_TriLines[i]);
            if (p >= 1 && p <= points) list[next[static_cast<size_t>(p)]++] = i;
        }
    }
};

bool IsPoint(int32_t v, int32_t count) { return v >= 1 && v <= count; }

// The TIN around a point: the unit normals of its triangles, the most tilted
// of them (the reference) and its neighbours.
struct stPointFan {
    std::vector<Vec3> normals;
    Vec3 reference{0, 0, 1};
    std::vector<int32_t> neighbours;
};

// Whether point j is flat within cosA (see FindFlatPoints); fan receives its
// triangles and neighbours.
bool IsFlatPoint(int32_t j, double cosA, const stLinesByPoint& lists, stPointFan& fan)
{
    const int32_t n = g_RndCount;
    const stRndPoint& pj = g_RndPoints[j];
    const int32_t* so = lists.startOffset.Records<int32_t>();
    const int32_t* sl = lists.startLines.Records<int32_t>();
    const int32_t* eo = lists.endOffset.Records<int32_t>();
    const int32_t* el = lists.endLines.Records<int32_t>();
    fan.normals.clear();
    fan.neighbours.clear();
    fan.reference = {0, 0, 1};
    if (so[j] == so[j + 1] && eo[j] == eo[j + 1]) return false;   // no TIN line uses it

    bool hasLower = false, hasHigher = false;
    auto look = [&](int32_t other, int32_t a, int32_t b, int32_t apex) {
        if (IsPoint(other, n)) {
            hasLower = hasLower || g_RndPoints[other].Z <= pj.Z;
            hasHigher = hasHigher || g_RndPoints[other].Z >= pj.Z;
            fan.neighbours.push_back(other);
        }
        if (IsPoint(a, n) && IsPoint(b, n) && IsPoint(apex, n))
            fan.normals.push_back(UnitNormal(g_RndPoints[a], g_RndPoints[b], g_RndPoints[apex]));
    };
    for (int32_t i = so[j]; i < so[j + 1]; ++i) {
        const stTriLine& l = g_TriLines[sl[i]];
        const int32_t e = TriPoint(l.end);
        look(e, j, e, TriPoint(l.right));
    }
    for (int32_t i = eo[j]; i < eo[j + 1]; ++i) {
        const stTriLine& l = g_TriLines[el[i]];
        const int32_t s = TriPoint(l.start);
        look(s, s, j, TriPoint(l.right));
    }
    for (const Vec3& v : fan.normals)
        if (v.z < fan.reference.z) fan.reference = v;
    if (hasLower != hasHigher) return false;   // a local pit or peak
    return WithinAngleOf(fan.normals, fan.reference, cosA);
}

void RepaintMainView()
{
    g_RedrawFlags = -1;
    RedrawMainViewFull();
}

} // namespace

int32_t FindFlatPoints(double angle, std::vector<int32_t>* markedPoints)
{
    if (markedPoints) markedPoints->clear();
    if (!g_TriValid || g_TriLineCount <= 0 || !g_TriLines || !g_RndPoints) return 0;
    const double cosA = std::cos(angle * std::numbers::pi / 180.0);
    stLinesByPoint lists;
    if (!lists.Build(g_RndCount, g_TriLineCount)) return -1;
    for (int32_t k = 1; k <= g_RndCount; ++k) g_RndPoints[k].state &= static_cast<uint8_t>(~RND_STATE_WORK);
    // Marked points that are TIN neighbours go together, and the kept points
    // around them span the gap: each such patch stays within the angle of one
    // plane, the reference of the point that started it, so that the kept
    // surface stays within the angle of every point taken out. A point next to
    // two patches would join them and stays.
    std::vector<int32_t> patchOf(static_cast<size_t>(g_RndCount) + 1, 0);
    std::vector<Vec3> patchReference(1);
    stPointFan fan;
    int32_t marked = 0;
    for (int32_t j = 1; j <= g_RndCount; ++j) {
        stRndPoint& p = g_RndPoints[j];
        if ((p.state & RND_STATE_OUTLINE) || p.flag1 != 0 || p.name[0] == '_') continue;
        if (!IsFlatPoint(j, cosA, lists, fan)) continue;
        int32_t patch = 0;
        bool joins = true;
        for (const int32_t k : fan.neighbours) {
            const int32_t other = patchOf[static_cast<size_t>(k)];
            if (other == 0 || other == patch) continue;
            joins = joins && patch == 0;
            patch = other;
        }
        if (!joins) continue;
        if (patch == 0) {
            patch = static_cast<int32_t>(patchReference.size());
            patchReference.push_back(fan.reference);
        } else if (!WithinAngleOf(fan.normals, patchReference[static_cast<size_t>(patch)], cosA)) {
            continue;
        }
        patchOf[static_cast<size_t>(j)] = patch;
        p.flag1 = FLAT_MARK;
        if (markedPoints) markedPoints->push_back(j);
        ++marked;
    }
    return marked;
}

// ---- The dialog ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CFlatDel, CDialogEx)
    ON_BN_CLICKED(IDC_RUN, OnRun)
    ON_BN_CLICKED(IDC_RESTORE, OnRestore)
    ON_EN_KILLFOCUS(IDC_ANGLE, OnAngleEdited)
END_MESSAGE_MAP()

CFlatDel::CFlatDel(CWnd* parent) : CDialogEx(IDD_FLAT_DEL, parent) {}

void CFlatDel::DoDataExchange(CDataExchange* dx)
{
    CDialogEx::DoDataExchange(dx);
    DDX_Control(dx, IDC_RUN, m_Run);
    DDX_Control(dx, IDC_RESTORE, m_Restore);
    DDX_Control(dx, IDOK, m_Close);
    DDX_Control(dx, IDC_ANGLE, m_AngleEdit);
}

BOOL CFlatDel::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    m_Run.SetIconAndText(IDI_RUN, ICON_UNITS, ICON_UNITS);
    m_Restore.SetIconAndText(IDI_RESTORE, ICON_UNITS, ICON_UNITS);
    m_Close.SetIconAndText(IDI_CLOSE, ICON_UNITS, ICON_UNITS);
    m_Restore.EnableWindow(FALSE);
    m_AngleEdit.m_nDigits = ANGLE_DIGITS;
    m_AngleEdit.m_dMin = FLAT_ANGLE_MIN;
    m_AngleEdit.m_dMax = FLAT_ANGLE_MAX;
    m_AngleEdit.m_dStep = ANGLE_STEP;
    m_AngleEdit.SetValue(m_Angle);
    return TRUE;
}

// Enter in the angle takes the value (as leaving the field does) instead of closing.
BOOL CFlatDel::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && ::GetFocus() == m_AngleEdit.GetSafeHwnd())
        msg->wParam = VK_TAB;
    return CDialogEx::PreTranslateMessage(msg);
}

void CFlatDel::EndMarks(int16_t to)
{
    for (const int32_t k : m_Marked)
        if (k >= 1 && k <= g_RndCount && g_RndPoints[k].flag1 == FLAT_MARK) g_RndPoints[k].flag1 = to;
    m_Marked.clear();
}

// A run starts from the points as they were: the marks of an earlier run go
// first, so that the count shown is what 閉じる makes invalid.
void CFlatDel::OnRun()
{
    MarkModified(DATA_PART_POINTS);
    EndMarks(0);
    const int32_t n = FindFlatPoints(m_Angle, &m_Marked);
    RepaintMainView();
    CString caption;
    caption.Format(LoadStringOrEmpty(IDS_CAPTION_COUNT), FormatCountWithSeparators("%ld", n).GetString());
    SetWindowText(caption);
    m_Restore.EnableWindow(TRUE);
}

void CFlatDel::OnRestore()
{
    EndMarks(0);
    RepaintMainView();
    SetWindowText(LoadStringOrEmpty(IDS_CAPTION));
    m_Restore.EnableWindow(FALSE);
}

void CFlatDel::OnAngleEdited()
{
    m_AngleEdit.ApplyLimits();
    m_Angle = m_AngleEdit.GetValue();
}

void CFlatDel::OnOK()
{
    EndMarks(FLAG_INVALID);
    EndDialog(IDOK);
}

void CFlatDel::OnCancel()
{
    OnRestore();
    EndDialog(IDCANCEL);
}
