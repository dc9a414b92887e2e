#pragma once
// The background image list (modeless window 1991 "背景画像設定", bound to view
// mode 40): the eight slots with their file name, status, size and 3D switch;
// adding an image file into the first free slot, deleting a slot, making a slot
// the main image, cycling a slot's overlay mode, inverting the one-bit colours,
// the view's background colour and the brightness.

#include "platform/afx/Afx.h"

#include <cstdint>

class CBmpListDlg : public CDialog {
public:
    static constexpr UINT IDD = 1991;
    // Creates and shows the window; g_BackImageListDlg points to it when that worked.
    explicit CBmpListDlg(CWnd* parent = nullptr);
    ~CBmpListDlg() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;
    void OnCancel() override { OnOK(); }
    void PostNcDestroy() override;
    // Rewrites every row and the brightness edit.
    void RefreshBackImageList();

    CListCtrl m_List;

protected:
    void OnAddImage();
    void OnDeleteSlot();
    void OnMakeMain();
    void OnInvert();
    void OnListClick(NMHDR* nm, LRESULT* result);
    void OnBrightnessEdited();
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnPaint();
    void OnSetFocus(CWnd* old);
    DECLARE_MESSAGE_MAP()

private:
    int SelectedRow() const;
    void Changed();
};

extern CWnd* g_BackImageListDlg;   // the open list window, or null

// What adding an image file to the store did.
constexpr int ADD_IMAGE_DECLINED = -1;   // cancelled, no reader, or the user said No
constexpr int ADD_IMAGE_FAILED = -2;     // the file could not be read or placed (a message was shown)
// Reads path into the first free slot (a full store asks before its last image
// is replaced). The slot's index, or one of the values above; the main image
// changes only when the store was empty.
int AddBackgroundImageFile(const char* path);
// True when the store has a free slot, or the user agrees that the last slot's
// image may go for a new one.
bool ConfirmDropLastSlot();
// Slot k's overlay mode one step on: slot 0 stays 1; the others go 0..4 and round.
void CycleSlotOverlayMode(int k);
// Brightness from the edit's text: 0..100 kept, anything else 100.
int32_t BrightnessFromText(const char* text);

// The frame's image-list path of command 2242: ends mode 40 when it runs, else
// opens the window bound to a new mode 40.
void ToggleBackImageList(CWnd* parent);
