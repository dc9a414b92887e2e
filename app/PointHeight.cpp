// The note of an export that left out points without a height, and the line
// that names a point without one.

#include "app/PointHeight.h"

#include "platform/base/CString.h"

#include <cstring>

std::string PointsWithoutHeightLeftOutNote(int32_t count)
{
    if (count <= 0) return std::string();
    return StringPrintf("\n\n標高のない点 %d 点は、このファイルには標高なしで書けないため出力していません。",
                        static_cast<int>(count));
}

std::string NoHeightAtPointText(int32_t k)
{
    const char* name = k >= 1 && k <= g_RndCount && g_RndPoints ? g_RndPoints[k].name : "";
    const std::string named(name, strnlen(name, RND_NAME_BYTES));
    return StringPrintf("点 %d%s には標高がありません。", static_cast<int>(k),
                        named.empty() ? "" : (" (" + named + ")").c_str());
}

std::string MadeWithoutHeightNote(int32_t count)
{
    if (count <= 0) return std::string();
    return StringPrintf("三角網の外の %d 点は標高なしで作りました (三角網には入りません)。\n", static_cast<int>(count));
}

std::string NoHeightToBuildOnText(const char* role, int32_t k, const char* instead)
{
    return role + NoHeightAtPointText(k) + "\n比高差・勾配では新しい点の標高を求められません。" + instead +
           " で指定してください。";
}
