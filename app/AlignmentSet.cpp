// Opening and saving the alignment data set.

#include "app/AlignmentSet.h"

#include "alignment/IpPoints.h"
#include "alignment/RouteFiles.h"
#include "alignment/SectionFiles.h"
#include "app/DataSetGuard.h"
#include "app/DataStore.h"
#include "app/DocFileShared.h"
#include "app/Report.h"
#include "app/ShellState.h"
#include "app/StartValues.h"
#include "app/UnsavedParts.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/SaveSet.h"
#include "sections/QdnSection.h"
#include "sections/SectionStore.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace {

// The curve elements of the IPs are there: the last IP is marked as the end
// point only by the curve-element file or a station computation.
bool CurveElementsHeld() { return g_IpCount >= 2 && g_IpPoints[g_IpCount].curveType == CURVE_EP; }

// What a save does with the companion ext of path; written: the save writes it
// at all (its store exists). One it would not write is left, or carried to
// another place when the open could not read it there.
CompanionSave ChooseFor(const char* path, const char* ext, bool written, bool storeHolds)
{
    const CompanionSave choice = ChooseCompanionSave(RouteCompanion(path, ext).c_str(), written && storeHolds);
    return written || choice == COMPANION_CARRY ? choice : COMPANION_LEAVE;
}

// The companions chosen to be carried go into set as the open found them; false
// when one could not be (message shown, the set failed).
bool CarryChosen(CSaveSet* set, const char* path,
                 std::initializer_list<std::pair<const char*, CompanionSave>> choices)
{
    bool carried = true;
    for (const auto& [ext, choice] : choices)
        if (choice == COMPANION_CARRY && set)
            carried = CarryUnreadCompanion(*set, RouteCompanion(path, ext).c_str()) != CARRY_FAILED && carried;
    return carried;
}

bool AnyStops(std::initializer_list<CompanionSave> choices)
{
    for (const CompanionSave c : choices)
        if (c == COMPANION_STOP) return true;
    return false;
}

} // namespace

int LoadAlignmentSetWith(const char* path, const stAlignmentSetViews& views)
{
    stAlgFile alg;
    if (!LoadAlgFile(path, &alg)) return 0;
    for (const char* scratch : {g_TempPath4, g_TempPath5})
        if (scratch[0]) DeleteFile(scratch);
    g_RsnStationCount = 0;
    g_IpCount = 0;
    g_QdnCount = 0;
    // The sections of the alignment before do not belong to this one.
    ClearSectionData();
    if (views.closeWindows) views.closeWindows();

    ApplyAlgFile(path, alg);
    // What is there but not read stays on disk through the next save. The route
    // file and the longitudinal section are made from the sections: without
    // the sections read, they are not read either.
    ForgetUnreadCompanions(ALG_COMPANIONS);
    const auto noteUnread = [path](const char* ext) { NoteUnreadIfPresent(RouteCompanion(path, ext).c_str()); };
    if (ReadRsnFile(path) != 0) noteUnread(".RSN");
    if (ReadYsoFile(path) != 0) noteUnread(".YSO");
    const bool sectionsRead = ReadOdnFile(path) == 0;
    if (!sectionsRead) {
        noteUnread(".ODN");
        noteUnread(".RUT");
    }
    if (ReadJdnFile(path) != 0 || !sectionsRead) noteUnread(".JDN");
    if (ReadQdnFile(path) != -1) noteUnread(".QDN");
    // The set read matches its files (whoever reads it: an open, the start-up).
    MarkUnmodified(DATA_PARTS_ALIGNMENT_SET);

    if (views.showSet) views.showSet();
    return 1;
}

int StoreAlignmentSet(CArchive& ar)
{
    const CString file = ar.GetFile()->GetFilePath();
    const char* path = file.GetString();
    // Which companions are written is settled (and asked) before anything is.
    const bool sections = g_OdnCount > 0;
    const CompanionSave yso = ChooseFor(path, ".YSO", g_IpCount > 0, CurveElementsHeld());
    const CompanionSave rsn = ChooseFor(path, ".RSN", g_RsnStations != nullptr, g_RsnStationCount > 0);
    const CompanionSave rut = ChooseFor(path, ".RUT", g_OdnBlockMem != nullptr, sections);
    const CompanionSave odn = ChooseFor(path, ".ODN", g_OdnBlockMem != nullptr, sections);
    const CompanionSave jdn = ChooseFor(path, ".JDN", g_OdnBlockMem != nullptr, sections && g_ProfilePointCount > 0);
    if (AnyStops({yso, rsn, rut, odn, jdn})) return ALG_SET_NOT_WRITTEN;

    if (WriteAlgFile(ar) == 0) return ALG_SET_NOT_WRITTEN;
    // The companions join the save set of the alignment file.
    CRouteSaveScope joined(ar.m_pSaveSet);
    bool complete = true;
    if (yso == COMPANION_WRITE) complete = WriteYsoFile(path) != 0 && complete;
    if (rsn == COMPANION_WRITE) complete = WriteRsnFile(path) != 0 && complete;
    if (rut == COMPANION_WRITE) complete = WriteRutFile(path) != 0 && complete;
    if (odn == COMPANION_WRITE || jdn == COMPANION_WRITE)
        complete = WriteOdnJdnFiles(path, odn == COMPANION_WRITE, jdn == COMPANION_WRITE) != 0 && complete;
    complete = CarryChosen(ar.m_pSaveSet, path, {{".YSO", yso}, {".RSN", rsn}, {".RUT", rut}, {".ODN", odn}, {".JDN", jdn}}) &&
               complete;
    return complete ? ALG_SET_WRITTEN : ALG_SET_COMPANION_FAILED;
}

bool WriteAlignmentFiles(const char* path)
{
    CSaveSet set;
    bool written = true;
    {
        CRouteSaveScope joined(&set);
        // A companion with nothing to hold goes with the set; false after the message.
        const auto writeOrRemove = [&set, path](const char* ext, bool holds, int (*write)(const char*)) {
            if (holds) return write(path) != 0;
            const std::string companion = RouteCompanion(path, ext);
            if (set.Remove(companion.c_str())) return true;
            ShowWriteFailed(companion.c_str());
            return false;
        };
        written = SaveAlgFile(path) != 0;
        written = written && writeOrRemove(".YSO", g_IpCount > 0 && CurveElementsHeld(), WriteYsoFile);
        written = written && writeOrRemove(".RSN", g_RsnStations != nullptr && g_RsnStationCount > 0, WriteRsnFile);
    }
    if (!written) set.Fail();
    const bool saved = set.Commit();
    if (written && !saved) ReportSaveFailureText(*set.FailedTarget() ? set.FailedTarget() : path, set.FailedError());
    return saved;
}

bool SaveQuickSectionSet(const char* path)
{
    const std::string alg = RouteCompanion(path, ".ALG");
    if (!BeginDataSetSave(alg.c_str())) return false;
    const CompanionSave qdn = ChooseFor(path, ".QDN", g_QdnCount > 0, true);
    const CompanionSave yso = ChooseFor(path, ".YSO", g_IpCount > 0, CurveElementsHeld());
    const CompanionSave rsn = ChooseFor(path, ".RSN", g_RsnStations != nullptr, g_RsnStationCount > 0);
    if (AnyStops({qdn, yso, rsn})) {
        EndDataSetSave(alg.c_str(), false);
        return false;
    }
    CSaveSet set;
    bool written = true;
    {
        CRouteSaveScope joined(&set);
        if (qdn == COMPANION_WRITE) written = WriteQdnFile(path) != 0;
        written = written && SaveAlgFile(path) != 0;
        if (written && yso == COMPANION_WRITE) written = WriteYsoFile(path) != 0;
        if (written && rsn == COMPANION_WRITE) written = WriteRsnFile(path) != 0;
    }
    written = written && CarryChosen(&set, path, {{".QDN", qdn}, {".YSO", yso}, {".RSN", rsn}});
    // Each writer named its own failure; the set's own ones are named here.
    if (!written) set.Fail();
    const bool saved = set.Commit();
    if (written && !saved) ReportSaveFailureText(*set.FailedTarget() ? set.FailedTarget() : path, set.FailedError());
    EndDataSetSave(alg.c_str(), saved);
    EndCompanionSave(alg.c_str(), saved, ALG_COMPANIONS);
    // The alignment went with the quick sections; the sections of the stations did not.
    if (saved) MarkUnmodified(DATA_PART_ALIGNMENT);
    return saved;
}
