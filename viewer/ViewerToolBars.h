#pragma once
// The viewer's two bar kinds on the bars of the main window: the mouse bar (the
// TIN and random-point editing bar) hides the fading message when the left
// button is released over it, and the highlight bar paints its toggled-on
// buttons on a light yellow face.

#include "platform/afx/Afx.h"

class CKEZDialogBar;

// RGB(255, 255, 170): the face of a toggled-on button of the highlight bar.
constexpr COLORREF VIEWER_BAR_HIGHLIGHT = 0xAAFFFF;

// The bar's buttons paint their checked state on the highlight colour.
void MakeHighlightBar(CKEZDialogBar& bar);
// True when msg releases the left button over the bar or one of its buttons.
bool IsLeftReleaseOverBar(const MSG& msg, const CKEZDialogBar& bar);
// A left-button release over the mouse bar hides the fading message; the
// release then goes on as usual.
void HandleMouseBarRelease(const MSG& msg, const CKEZDialogBar& mouseBar);
