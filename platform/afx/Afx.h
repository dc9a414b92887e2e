#pragma once
// Everything the application code uses of the framework layer: types, window
// system, drawing, the framework classes and dialogs.

#include "platform/afx/AfxCmn.h"
#include "platform/afx/AfxCore.h"
#include "platform/afx/AfxDialog.h"
#include "platform/afx/AfxImageList.h"
#include "platform/afx/AfxFrame.h"
#include "platform/afx/AfxWin.h"
#include "platform/base/Collections.h"
#include "platform/base/CString.h"
#include "platform/gdi/AfxGdi.h"
#include "platform/gdi/Gdi.h"
#include "platform/kernel/Clock.h"
#include "platform/kernel/GlobalMemory.h"
#include "platform/res/Resources.h"
#include "platform/user/WinUser.h"
