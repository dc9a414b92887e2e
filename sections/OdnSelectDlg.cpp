/*
 * Routes each of the two buttons to the handler ending the dialog.
 */
#include "sections/OdnSelectDlg.h"

BEGIN_MESSAGE_MAP(COdnSelect, CDialogEx)
    ON_BN_CLICKED(COdnSelect::IDC_EARTHWORK, OnEarthwork)
    ON_BN_CLICKED(COdnSelect::IDC_PLAIN, OnPlain)
END_MESSAGE_MAP()

COdnSelect::COdnSelect(CWnd* parent) : CDialogEx(IDD, parent) {}
