#pragma once
// The dialog that asks how generated points are saved (2003 "発生点保存方法選択",
// modal): the point name, valid or invalid points, and a separate random-point
// file or the current data. The caller sets m_Count (and m_Valid for another
// preset) before DoModal and reads m_Name, m_Target and m_Valid after IDOK.

#include "platform/afx/Afx.h"
#include "ui/ColorNameEdit.h"
#include "ui/OwnerDrawButtons.h"

#include <cstddef>
#include <cstdint>

constexpr int DLG_CROSS_SAVE = 2003;
constexpr size_t CROSS_SAVE_NAME_BYTES = 64;   // the name holds 63 bytes and its zero
constexpr uint8_t CROSS_SAVE_TO_FILE = 0;
constexpr uint8_t CROSS_SAVE_TO_DATA = 1;

// text cut to at most maxBytes bytes without splitting a double-byte character,
// into out (room for maxBytes + 1).
void CutCp932Text(const char* text, size_t maxBytes, char* out);

class CCrossSave : public CDialogEx {
public:
    explicit CCrossSave(CWnd* parent = nullptr);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;

    int32_t m_Count = 0;
    char m_Name[CROSS_SAVE_NAME_BYTES] = {};
    uint8_t m_Target = CROSS_SAVE_TO_FILE;
    uint8_t m_Valid = 1;

    CKEZColorNameEdit m_NameEdit;
    CSXButton m_Ok;
    CSXButton m_Cancel;

protected:
    void OnToFile();
    void OnToData();
    void OnValidPoints();
    void OnInvalidPoints();
    DECLARE_MESSAGE_MAP()
};
