#pragma once
// The tower point dialog (座標点入力画面): takes the X and Y of the next tower
// point of the sag-curve tool, and after a second point distinct from the
// first, how far the ground profile reaches beyond both (width mode). Modal,
// run by the tower mode for each click.

#include "platform/afx/Afx.h"

class CTowerIP : public CDialogEx {
public:
    enum { IDD = 2113 };
    CTowerIP(CWnd* parent = nullptr);

    // Switches to the width entry: the Y field goes, the X field asks for the
    // width and offers a tenth of the span.
    void EnterWidthMode();

    bool m_WidthMode = false;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // The typed value of edit id as "%.5f" prints it; false (with a message) when it is no number.
    bool ReadField(int id, double* value);
};
