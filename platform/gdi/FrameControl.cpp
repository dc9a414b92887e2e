// Frame controls drawn from edges: the push-button face.

#include "Gdi.h"

BOOL DrawFrameControl(HDC hdc, RECT* rect, UINT type, UINT state)
{
    if (!rect || type != DFC_BUTTON || (state & 0x001F) != DFCS_BUTTONPUSH) return FALSE;
    const bool down = state & (DFCS_PUSHED | DFCS_CHECKED | DFCS_FLAT);
    return DrawEdge(hdc, rect, down ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
}
