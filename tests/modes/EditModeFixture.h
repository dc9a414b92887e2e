#pragma once
// The editing modes driven as the user drives them: a document with a main
// frame and view (the TIN tests' fixture), a plan view of 800 x 500 pixels at
// 40 pixels a metre centred on (5, 5), and presses, drags, releases and keys
// sent to the view's mode holder. Header only.

#include "app/DataStore.h"
#include "app/EditState.h"
#include "app/StartValues.h"
#include "modes/ModeHolder.h"
#include "app/PickLists.h"
#include "tests/support/PlanView.h"
#include "tests/tin/TestTin.h"
#include "tests/tin/TinDocFixture.h"

#include <cmath>
#include <cstring>

class EditModeTest : public TinDocTest {
protected:
    void SetUp() override
    {
        TinDocTest::SetUp();
        LoadPlanView(800, 500, 40, 5, 5);
        g_ShowTri = -1;
        g_RndValid = -1;
        g_EditOp = g_RndEditMode = 0;
        ClearPickedPoints();
        g_PickHoleA = g_PickHoleB = 0;
        std::memset(g_PickList2, 0, sizeof(g_PickList2));
    }
    void TearDown() override
    {
        view->m_Modes.ResetModes();
        for (int vk : {VK_SHIFT, VK_MENU, 0x20, int('A'), int('Q'), int('5')}) ui.SetKeyDown(vk, false);
        g_EditOp = g_RndEditMode = 0;
        ClearPickedPoints();
        g_PickHoleA = g_PickHoleB = 0;
        std::memset(g_PickList2, 0, sizeof(g_PickList2));
        g_BndList[0] = 0;
        TinDocTest::TearDown();
    }

    // The pixel of the plan point (X, Y).
    static CPoint Pixel(double X, double Y) { return PlanPixel(X, Y); }
    static CPoint PixelOf(int32_t p) { return Pixel(g_RndPoints[p].X, g_RndPoints[p].Y); }

    CEventModeParent& Modes() { return view->m_Modes; }
    void Start(int mode) { Modes().StartMode(mode, nullptr, true); }
    void Click(CPoint at, UINT flags = 0)
    {
        Modes().OnLButtonDown(flags | MK_LBUTTON, at);
        Modes().OnLButtonUp(flags, at);
    }
    void ClickPoint(int32_t p, UINT flags = 0) { Click(PixelOf(p), flags); }
    // Press at from, one move with the button held to `to`, release there.
    void Drag(CPoint from, CPoint to, UINT flags = 0)
    {
        Modes().OnLButtonDown(flags | MK_LBUTTON, from);
        Modes().OnMouseMove(flags | MK_LBUTTON, to);
        Modes().OnLButtonUp(flags, to);
    }
    void Key(UINT vk) { Modes().OnKeyDown(vk, 1, 0); }

    // The hand-made TIN's points and lines as the document's, a valid TIN.
    static void LoadTin(const TestTin& tin)
    {
        const int32_t n = tin.PointCount(), lines = tin.LineCount();
        g_RndCapacity = n + 100;
        g_TriLineCapacity = lines + 100;
        ResizeRndArray(g_RndCapacity);
        ResizeTriLineArray(g_TriLineCapacity);
        for (int32_t k = 1; k <= n; ++k) g_RndPoints[k] = tin.points[static_cast<size_t>(k)];
        WriteRndEndRecord(g_RndPoints, n);
        g_RndCount = n;
        for (int32_t i = 1; i <= lines; ++i) g_TriLines[i] = tin.lines[static_cast<size_t>(i)];
        WriteTriLineEndRecord(g_TriLines, lines);
        g_TriLineCount = lines;
        g_TriValid = -1;
    }
};
