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
    const char* name = k >= 1 && k <= g_RndCount ? g_RndPoints[k].name : "";
    const std::string named(name, strnlen(name, RND_NAME_BYTES));
    const std::string shown = named.empty() ? named : " (" + named + ")";
    return StringPrintf("点 %d%s には標高がありません。\n"
                        "標高のない点を三角網の頂点にすると、その位置が標高 0 m の地盤になります。\n"
                        "点に標高を入力するか、外周・領域・ブレークラインから外してください。",
                        k, shown.c_str());
}

std::string PointsKeptWithoutHeightText(const stKeptWithoutHeight& kept)
{
    return StringPrintf("標高のない点 %d 点 (例: 点 %d) は、標高を変えず三角網の外に残しました。\n"
                        "これらの点を使うには、標高を設定してください。",
                        kept.count, kept.example);
}
