/*
 * Asks for the decimal places and returns them as the modal result; each radio click stores its
 * number in m_Places, which the start button passes to EndDialog.
 */
#include "ui/SyosuSet.h"

namespace {
constexpr int IDC_PLACES_1 = 1633, IDC_PLACES_2 = 1636, IDC_PLACES_3 = 1637;
constexpr int IDC_PLACES_4 = 1638, IDC_PLACES_5 = 1639, IDC_PLACES_6 = 1640;
constexpr int IDC_HOLES_ONLY = 1122, IDC_START = 1793, IDC_STOP = 1072;
} // namespace

BEGIN_MESSAGE_MAP(CSyosuSet, CDialogEx)
    ON_BN_CLICKED(IDC_PLACES_1, OnPlaces1)
    ON_BN_CLICKED(IDC_PLACES_2, OnPlaces2)
    ON_BN_CLICKED(IDC_PLACES_3, OnPlaces3)
    ON_BN_CLICKED(IDC_PLACES_4, OnPlaces4)
    ON_BN_CLICKED(IDC_PLACES_5, OnPlaces5)
    ON_BN_CLICKED(IDC_PLACES_6, OnPlaces6)
    ON_BN_CLICKED(IDC_HOLES_ONLY, OnHolesOnly)
    ON_BN_CLICKED(IDC_START, OnStart)
    ON_BN_CLICKED(IDC_STOP, OnStop)
END_MESSAGE_MAP()

CSyosuSet::CSyosuSet(CWnd* parent) : CDialogEx(2110, parent) {}

BOOL CSyosuSet::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    // Fields and buttons are set as pairs, because OnHolesOnly flips its field without reading the
    // box.
    m_Places = 3;
    CheckDlgButton(IDC_PLACES_3, BST_CHECKED);
    m_HolesOnly = 0;
    CheckDlgButton(IDC_HOLES_ONLY, BST_UNCHECKED);
    return TRUE;
}

// The default would end with IDCANCEL, which is 2 and would read as two places.
void CSyosuSet::OnCancel() { EndDialog(0); }
