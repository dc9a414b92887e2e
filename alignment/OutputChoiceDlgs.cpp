// The two choice dialogs of the text exports; see OutputChoiceDlgs.h.
#include "alignment/OutputChoiceDlgs.h"

CZahyoukei* g_ZahyoukeiDlg = nullptr;

namespace {

constexpr UINT IDC_FIRST_CHOICE = 1048, IDC_SECOND_CHOICE = 1053;

} // namespace

BEGIN_MESSAGE_MAP(CTwoChoiceDlg, CDialogEx)
    ON_BN_CLICKED(IDC_FIRST_CHOICE, OnFirst)
    ON_BN_CLICKED(IDC_SECOND_CHOICE, OnSecond)
END_MESSAGE_MAP()

CZahyoukei::~CZahyoukei()
{
    if (g_ZahyoukeiDlg == this) g_ZahyoukeiDlg = nullptr;
}
