#pragma once
// The as-built list windows: null while a window does not exist. The as-built
// menu entries show a check mark while theirs is open.

class CWnd;

extern CWnd* g_AsBuiltEarthworkDlg;
extern CWnd* g_AsBuiltPavingDlg;
extern CWnd* g_AsBuiltDredgingDlg;
extern CWnd* g_AsBuiltDensityDlg;
