/*
 * Builds the Japanese texts about points without a height, which callers show themselves, and
 * passes message boxes to the main frame.
 */
#include "tin/TinMessages.h"

#include "app/DataStore.h"
#include "app/PointHeight.h"
#include "app/Report.h"
#include "app/ShellState.h"
#include "platform/base/CString.h"

#include <cstring>

int TinReportMessage(const char* text, UINT type) { return ReportMessageTo(g_MainFrameHwnd, text, "", type); }

std::string PointWithoutHeightText(int32_t k)
{
    return NoHeightAtPointText(k) +
           "\n標高のない点を三角網の頂点にすると、その位置が標高 0 m の地盤になります。\n"
           "点に標高を入力するか、外周・領域・ブレークラインから外してください。";
}

std::string PointsKeptWithoutHeightText(const stKeptWithoutHeight& kept)
{
    // The arguments fill the two %d in order, count then example point number, so a reworded text
    // must keep that order.
    return StringPrintf("標高のない点 %d 点 (例: 点 %d) は、標高を変えず三角網の外に残しました。\n"
                        "これらの点を使うには、標高を設定してください。",
                        kept.count, kept.example);
}
