// The parts of the document that differ from their files.

#include "app/UnsavedParts.h"

#include "app/StartValues.h"

namespace {

uint32_t s_ModifiedParts = 0;
bool (*s_AskReplace)(uint32_t parts) = nullptr;

constexpr const char* PART_NAMES[] = {"ランダムデータ", "外周", "三角網", "等高線",
                                      "路線",           "縦横断", "メッシュ", "作成したDXFデータ"};
constexpr const char* NAME_SEPARATOR = "、";

} // namespace

void MarkModified(uint32_t parts, int32_t flag)
{
    s_ModifiedParts |= parts & DATA_PARTS_ALL;
    g_DataModified = flag != 0 ? flag : -1;
}

void MarkUnmodified(uint32_t parts)
{
    s_ModifiedParts &= ~parts;
    if (s_ModifiedParts == 0) g_DataModified = 0;
    else if (g_DataModified == 0) g_DataModified = -1;
}

uint32_t ModifiedParts() { return s_ModifiedParts; }

stModifiedState SaveModifiedState() { return {g_DataModified, s_ModifiedParts}; }

void RestoreModifiedState(const stModifiedState& state)
{
    g_DataModified = state.flag;
    s_ModifiedParts = state.parts;
}

std::string ModifiedPartNames(uint32_t parts)
{
    std::string names;
    for (uint32_t k = 0; k < std::size(PART_NAMES); ++k) {
        if (!(parts & (1u << k))) continue;
        if (!names.empty()) names += NAME_SEPARATOR;
        names += PART_NAMES[k];
    }
    return names;
}

bool MayReplaceParts(uint32_t parts) { return !s_AskReplace || s_AskReplace(parts); }

void InstallReplacePartsQuestion(bool (*ask)(uint32_t parts)) { s_AskReplace = ask; }
