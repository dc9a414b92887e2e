// The note of an export that left out points without a height.

#include "app/PointHeight.h"

#include "platform/base/CString.h"

std::string PointsWithoutHeightLeftOutNote(int32_t count)
{
    if (count <= 0) return std::string();
    return StringPrintf("\n\n標高のない点 %d 点は、このファイルには標高なしで書けないため出力していません。",
                        static_cast<int>(count));
}
