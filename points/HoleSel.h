#pragma once
// The two hole dialogs, both titled "中抜登録": CHoleSel asks what a hole polygon
// is for, CHoleSet turns the triangles of chosen kinds of ground (read from the
// point-name suffixes of their corners) into holes and back.

#include "platform/afx/Afx.h"

#include <cstdint>

struct stRndPoint;
struct stTriLine;

// Kinds of hole of a polygon (CHoleSel::m_Kind).
constexpr int32_t HOLE_KIND_CONTOUR = 0;        // 等高線: lines inside the polygon
constexpr int32_t HOLE_KIND_AREA_VOLUME = 1;    // 面積体積: triangles inside the polygon
constexpr int32_t HOLE_KIND_TIN_DELETE = 2;     // 三角網削除: the TIN cut away (tunnel openings)

// Modal dialog 2033. The kind is 0 at the start and follows the radio buttons;
// callers read it however the dialog was closed.
class CHoleSel : public CDialogEx {
public:
    explicit CHoleSel(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;

    int32_t m_Kind = HOLE_KIND_CONTOUR;

protected:
    void OnContour() { m_Kind = HOLE_KIND_CONTOUR; }
    void OnAreaVolume() { m_Kind = HOLE_KIND_AREA_VOLUME; }
    void OnTinDelete() { m_Kind = HOLE_KIND_TIN_DELETE; }
    void OnOkButton() { EndDialog(IDOK); }
    DECLARE_MESSAGE_MAP()
};

// Point classes of names "_C", "_F", "_N", "_W", "_H" (1 to 5); 0 for any other name.
int32_t PointClassOfName(const char* name);

// Kinds of ground of a triangle, in the order of CHoleSet's flags.
enum class TriangleGround { Existing = 0, Plan = 1, Slope = 2, Water = 3, Building = 4 };
constexpr int HOLE_GROUND_KINDS = 5;

// The ground of the triangle start, end, right apex of a line (absolute point
// numbers), from the classes of its corners: a corner without a class makes it
// existing ground, except that a corner of class F next to two of class F stays
// plan; otherwise any C gives plan, else any H building, else any W water,
// else slope.
TriangleGround TriangleKind(const stRndPoint* points, const stTriLine& line);

// Modeless dialog 2021; one window at a time, g_HoleSetDlg while it exists. The
// object deletes itself when its window goes.
class CHoleSet : public CDialogEx {
public:
    CHoleSet();
    ~CHoleSet() override;
    BOOL OnInitDialog() override;

    int32_t m_Ground[HOLE_GROUND_KINDS] = {};   // 1: that kind of ground is ticked

protected:
    void OnExisting() { Toggle(TriangleGround::Existing); }
    void OnPlan() { Toggle(TriangleGround::Plan); }
    void OnSlope() { Toggle(TriangleGround::Slope); }
    void OnWater() { Toggle(TriangleGround::Water); }
    void OnBuilding() { Toggle(TriangleGround::Building); }
    // Every line whose right triangle is of a ticked kind becomes a hole line, or
    // a plain line again; then the view is redrawn.
    void OnRegister() { SetHoleSigns(true); }
    void OnRelease() { SetHoleSigns(false); }
    void OnCloseButton() { DestroyWindow(); }
    void OnClose();
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    void Toggle(TriangleGround g) { m_Ground[static_cast<int>(g)] ^= 1; }
    void SetHoleSigns(bool hole);
};

extern CHoleSet* g_HoleSetDlg;
