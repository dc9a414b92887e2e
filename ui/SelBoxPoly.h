#pragma once
// The selection-shape palette of the batch-edit mode: rectangle, polygon or
// lasso, handed to the running mode as the pseudo timer ids of the shapes.
// Choosing the polygon locks the plan/3D switch and asks whether to select in
// plan or in 3D. Escape ends the batch-edit mode.

#include "platform/afx/Afx.h"
#include "ui/OwnerDrawButtons.h"

class CSel_BoxPoly : public CDialogEx {
public:
    // Replaces an open palette and opens a new one, modeless.
    CSel_BoxPoly();
    ~CSel_BoxPoly() override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void PostNcDestroy() override;
    void OnCancel() override {}
    void DoDataExchange(CDataExchange* dx) override;

    CSXButton m_EndButton;   // hidden: Escape reaches it

protected:
    void OnRect();
    void OnPolygon();
    void OnLasso();
    void OnEndEditing();
    DECLARE_MESSAGE_MAP()

private:
    void Choose(int button, UINT_PTR timerId);
    void PlaceByBatchEditButton();
};

extern CSel_BoxPoly* g_SelBoxPolyDlg;

// Opens the palette when none is open and shows it.
void ShowSelectionPalette();
