#include "modes/PendingServices.h"

#include "app/EditState.h"

void SelectOudanSectionAtClick(int, int) {}

void PickTextFlagAt(UINT, CPoint) {}

const char* TextFlagLinkedFile(int32_t) { return ""; }

stBirdsEyePublished g_BirdsEyePublished{};

void PublishBirdsEyeView()
{
    ++g_BirdsEyePublished.calls;
    g_BirdsEyePublished.pickA = g_PickPointA;
    g_BirdsEyePublished.pickB = g_PickPointB;
    g_BirdsEyePublished.pickD = g_PickPointD;
}
