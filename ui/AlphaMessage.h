#pragma once
// The fading message over the upper right of the main view: a translucent box
// the view draws into its picture at the end of every paint. It fades from 80 %
// to 40 % after 5 s, to nothing after 10 s and ends then; the mouse entering it
// brings it back; a click inside closes it. A hidden pop-up carries the timers.

#include "app/ViewRequests.h"
#include "platform/afx/Afx.h"

#include <cstdint>
#include <vector>

class CAlphaMessageWnd : public CWnd {
public:
    bool m_AutoHide = false;   // showing and hovering start the hide and fade timers
    int32_t m_ViewMask = 0;    // 1 plan view, 2 3D view, 4 3D side view; 7 always

protected:
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()
};

extern CAlphaMessageWnd g_AlphaMessage;
extern CString g_AlphaMessageText;
extern int32_t g_AlphaMessageShown;
extern int32_t g_AlphaMessageReady;
extern CWnd* g_AlphaMessageView;
extern int32_t g_AlphaMessageLevel;
extern int32_t g_AlphaMessageHideDelay;
extern int32_t g_AlphaMessageFadePeriod;
extern int32_t g_AlphaMessagePressed;
extern int32_t g_AlphaMessageHover;
extern CRgn g_AlphaMessageRegion;
extern int32_t g_AlphaMessageWndCreated;

constexpr UINT_PTR ALPHA_TIMER_HIDE = 1000;
constexpr UINT_PTR ALPHA_TIMER_FADE = 1001;

// The overlay DC the view paints through: it redirects the painting into a
// scene image while a message is shown and composites the box at the end.
class CAlphaPaintDC : public CDC {
public:
    CAlphaPaintDC() = default;
    ~CAlphaPaintDC();
    // Back to doing nothing (the images are released by the caller).
    void Reset();
    HDC m_ResultDC = nullptr;
    HDC m_SceneDC = nullptr;
    HDC m_BoxDC = nullptr;
    HBITMAP m_ResultBmp = nullptr, m_SceneBmp = nullptr, m_BoxBmp = nullptr;
    HGDIOBJ m_ResultOld = nullptr, m_SceneOld = nullptr;
    BYTE* m_ResultBits = nullptr;
    BYTE* m_SceneBits = nullptr;
    BYTE* m_BoxBits = nullptr;
    int m_Width = 0;
    int m_Height = 0;
    CDC** m_PaintDC = nullptr;   // the paint handler's DC variable, redirected
    CDC* m_OriginalDC = nullptr;
    CWnd* m_View = nullptr;
};

int ShowAlphaMessage(const char* text);
void HideAlphaMessage();
bool HitTestAlphaMessage(CPoint point);
int TrackAlphaMessageHover(CPoint point);
// The view's left-button press: true when it fell inside the box (the press is
// consumed and the current mode does not see it).
bool PressAlphaMessage(CPoint point);
void BeginAlphaMessagePaint(CAlphaPaintDC* overlay, CDC** paintDC, CWnd* view);
void EndAlphaMessagePaint(CAlphaPaintDC* overlay);
void DrawAlphaMessageBox(CDC* dc);
void BlendImages24(BYTE* out, const BYTE* first, const BYTE* second, size_t bytes, int a);
HBITMAP CreateDib24(CWnd* window, int width, int height, BYTE** bits);
BOOL RedrawViewFull(CWnd* view);
